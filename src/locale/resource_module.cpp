#include "locale/resource_module.h"

#include "frame/library_file.h"
#include "library/start_up.h"

namespace mivora {
namespace {

}  // namespace

const zyvo::resources::ResourceModule& CurrentResourceModule() {
  frame::EnsureStarted();
  static const zyvo::resources::ResourceModule module(frame::OwnModuleHandle(), frame::LocalizedResourceLibrary());
  return module;
}

std::u16string LoadResString(UINT id) { return CurrentResourceModule().LoadString(id); }

const zyvo::resources::DialogTemplate* FindResDialog(UINT id) { return CurrentResourceModule().FindDialogTemplate(id); }

const zyvo::resources::MenuTemplate* FindResMenu(UINT id) { return CurrentResourceModule().FindMenu(id); }

const zyvo::resources::BinaryResource* FindResBinary(std::string_view type, UINT id) {
  return CurrentResourceModule().FindBinaryResource(type, id);
}

}  // namespace mivora
