#include "frame/resource_module.h"

#include <dlfcn.h>

#include "frame/library_file.h"
#include "frame/start_up.h"
#include "runtime/utf.h"

namespace mivora {
namespace {

// The library's own module handle. dlopen of a loaded library's file returns
// its handle without loading anything; the reference it adds is given back at
// once, since the handle stays valid as long as the library is loaded, which
// is as long as this code can run, and a reference kept here would keep the
// library from ever unloading.
HMODULE OwnModule() {
  void* self = dlopen(zyvo::Utf16ToUtf8(frame::LibraryFilePath()).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (self) dlclose(self);
  return reinterpret_cast<HMODULE>(self);
}

}  // namespace

const zyvo::resources::ResourceModule& CurrentResourceModule() {
  frame::EnsureStarted();
  static const zyvo::resources::ResourceModule module(OwnModule(), frame::LocalizedResourceLibrary());
  return module;
}

std::u16string LoadResString(UINT id) { return CurrentResourceModule().LoadString(id); }

const zyvo::resources::DialogTemplate* FindResDialog(UINT id) { return CurrentResourceModule().FindDialogTemplate(id); }

const zyvo::resources::MenuTemplate* FindResMenu(UINT id) { return CurrentResourceModule().FindMenu(id); }

const zyvo::resources::BinaryResource* FindResBinary(std::string_view type, UINT id) {
  return CurrentResourceModule().FindBinaryResource(type, id);
}

}  // namespace mivora
