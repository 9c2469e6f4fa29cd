// The component library's own file.
#pragma once

#include <string>

namespace mivora::frame {

// The full path of the loaded library file (symbolic links resolved).
std::u16string LibraryFilePath();

}  // namespace mivora::frame
