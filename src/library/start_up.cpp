#include "library/start_up.h"

#include <dlfcn.h>

#include <mutex>

#include "ZYVOLocale.h"
#include "frame/library_file.h"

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
  const HMODULE self = OwnModuleHandle();
  return self ? ZYVOLocale::LoadLocalizedRes(self) : nullptr;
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
