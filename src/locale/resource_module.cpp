#include "locale/resource_module.h"

#include "ZYVOLocale.h"
#include "frame/library_file.h"
#include "zyvo/modules.h"

namespace mivora {
namespace {

// The localized resource library of the component library for the UI
// language, or null: then the built-in resources serve. It
// is held until the library is unloaded.
class LocalizedResources {
 public:
  LocalizedResources() {
    if (const HMODULE self = frame::OwnModuleHandle()) handle_ = ZYVOLocale::LoadLocalizedRes(self);
  }
  ~LocalizedResources() {
    if (handle_) FreeLibrary(handle_);
  }
  LocalizedResources(const LocalizedResources&) = delete;
  LocalizedResources& operator=(const LocalizedResources&) = delete;

  HMODULE Handle() const { return handle_; }

 private:
  HMODULE handle_ = nullptr;
};

}  // namespace

const zyvo::resources::ResourceModule& CurrentResourceModule() {
  static const LocalizedResources localized;
  static const zyvo::resources::ResourceModule module(frame::OwnModuleHandle(), localized.Handle());
  return module;
}

std::u16string LoadResString(UINT id) { return CurrentResourceModule().LoadString(id); }

const zyvo::resources::DialogTemplate* FindResDialog(UINT id) { return CurrentResourceModule().FindDialogTemplate(id); }

const zyvo::resources::MenuTemplate* FindResMenu(UINT id) { return CurrentResourceModule().FindMenu(id); }

const zyvo::resources::BinaryResource* FindResBinary(std::string_view type, UINT id) {
  return CurrentResourceModule().FindBinaryResource(type, id);
}

}  // namespace mivora
