// Filling the optional out strings of the GetDocumentation methods.
#pragma once

#include <utility>

#include "zyvo/automation.h"

namespace zyvo::typelib {

struct Documentation {
  const char16_t* name;
  const char16_t* docString;  // null when there is none
  const char16_t* helpFile;   // null when there is none
};

// Writes new copies of the texts to the out pointers that are not null (a null
// text gives a null string) and 0 to the help context. On E_OUTOFMEMORY every
// out string is left null.
HRESULT WriteDocumentation(const Documentation& documentation, BSTR* name, BSTR* docString, DWORD* helpContext,
                           BSTR* helpFile);

// A new copy of text in *out (null for a null text); E_OUTOFMEMORY when the
// copy cannot be made.
HRESULT CopyText(const char16_t* text, BSTR* out);

}  // namespace zyvo::typelib
