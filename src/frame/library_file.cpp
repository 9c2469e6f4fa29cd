#include "frame/library_file.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "runtime/utf.h"

namespace mivora::frame {

std::u16string LibraryFilePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LibraryFilePath), &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  return zyvo::Utf8ToUtf16(realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
}

HMODULE OwnModuleHandle() {
  void* self = dlopen(zyvo::Utf16ToUtf8(LibraryFilePath()).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!self) self = dlopen(nullptr, RTLD_LAZY);
  if (self) dlclose(self);
  return reinterpret_cast<HMODULE>(self);
}

}  // namespace mivora::frame
