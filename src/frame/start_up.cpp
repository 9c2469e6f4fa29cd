/*
 * Sets the locale and loads the localized resources once per process, keeping the handle in a
 * file-level holder whose destructor closes it. LocalizedResourceLibrary reads that handle without
 * synchronization, so a caller has to go through EnsureStarted first; before that it gets null.
 */
#include "frame/start_up.h"

#include <dlfcn.h>

#include <mutex>

#include "ZYVOLocale.h"
#include "frame/library_file.h"
#include "runtime/utf.h"

namespace mivora::frame {
namespace {

class ResourceLibraryHolder {
 public:
  ~ResourceLibraryHolder() {
    if (handle_) dlclose(reinterpret_cast<void*>(handle_));
  }
  HMODULE handle_ = nullptr;
};

ResourceLibraryHolder resources;
std::once_flag started;

HMODULE LoadOwnResources() {
  // The library's own handle, taken without loading anything new.
  void* self = dlopen(zyvo::Utf16ToUtf8(LibraryFilePath()).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!self) return nullptr;
  HMODULE localized = ZYVOLocale::LoadLocalizedRes(reinterpret_cast<HMODULE>(self));
  // RTLD_NOLOAD still adds a reference, which would keep the library loaded if it were not given
  // back.
  dlclose(self);
  return localized;
}

}  // namespace

void EnsureStarted() {
  std::call_once(started, [] {
    ZYVOLocale::SetLocale(0);
    resources.handle_ = LoadOwnResources();
  });
}

HMODULE LocalizedResourceLibrary() { return resources.handle_; }

}  // namespace mivora::frame
