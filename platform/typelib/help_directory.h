// Where a type library's help files are: the help directory that registration
// records for it.
#pragma once

#include <string>

#include "runtime/internal_api.h"
#include "zyvo/typelib.h"

namespace zyvo {

// The folder of the help file that the library names (its path up to the last
// "/" or "\", that separator excluded unless it is the first character), or
// an empty text when the library names no help file or one without a folder.
// E_INVALIDARG for a null library; a failure of the library's GetDocumentation
// is returned as it came. *directory is emptied on any failure.
ZYVO_INTERNAL HRESULT TypeLibHelpDirectory(ITypeLib* library, std::u16string* directory);

}  // namespace zyvo
