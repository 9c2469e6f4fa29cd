/*
 * Copies texts into strings the caller owns, all or nothing: when one copy fails, those already
 * made are freed again.
 */
#include "typelib/documentation.h"

namespace zyvo::typelib {

HRESULT CopyText(const char16_t* text, BSTR* out) {
  *out = text ? SysAllocString(text) : nullptr;
  // A null result is a failure only when there was text to copy.
  return text && !*out ? E_OUTOFMEMORY : S_OK;
}

HRESULT WriteDocumentation(const Documentation& documentation, BSTR* name, BSTR* docString, DWORD* helpContext,
                           BSTR* helpFile) {
  const std::pair<const char16_t*, BSTR*> texts[] = {
      {documentation.name, name}, {documentation.docString, docString}, {documentation.helpFile, helpFile}};
  // Clearing every output first lets the failure path free them all, since SysFreeString accepts
  // null.
  for (const auto& [text, out] : texts)
    if (out) *out = nullptr;
  if (helpContext) *helpContext = 0;
  for (const auto& [text, out] : texts) {
    if (out && FAILED(CopyText(text, out))) {
      for (const auto& [unused, written] : texts) {
        if (!written) continue;
        SysFreeString(*written);
        *written = nullptr;
      }
      return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

}  // namespace zyvo::typelib
