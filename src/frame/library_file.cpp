#include "frame/library_file.h"

#include <dlfcn.h>

#include "component/class_entries.h"
#include "runtime/utf.h"

namespace mivora::frame {

std::u16string LibraryFilePath() { return zyvo::LibraryFileOf(reinterpret_cast<const void*>(&LibraryFilePath)); }

HMODULE OwnModuleHandle() {
  void* self = dlopen(zyvo::Utf16ToUtf8(LibraryFilePath()).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!self) self = dlopen(nullptr, RTLD_LAZY);
  if (self) dlclose(self);
  return reinterpret_cast<HMODULE>(self);
}

}  // namespace mivora::frame
