// The component library's own file.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora::frame {

// The full path of the loaded library file (symbolic links resolved).
std::u16string LibraryFilePath();

// The module handle of the code that holds the library: the library's own
// module handle, or the program's when the library's code is linked into a
// program (the tests). Taken without loading anything and without a
// reference of its own, since the handle stays valid as long as this
// code can run and a reference kept would keep the library from unloading.
HMODULE OwnModuleHandle();

}  // namespace mivora::frame
