// A library's resources with its localized resource library in front.
#include "resources/fallback_modules.h"
#include "resources/resources.h"

namespace zyvo::resources {

// The tables are found and checked once, and the pointers are kept. Both libraries must therefore
// stay loaded as long as this object is used.
ResourceModule::ResourceModule(HMODULE builtin, HMODULE localized)
    : builtin_(builtin),
      localized_(nullptr),
      builtinTables_(FindResourceDirectory(builtin)),
      localizedTables_(FindResourceDirectory(localized)) {
  // Leaves localized_ null, which also tells the destructor that there is nothing to drop.
  if (!localizedTables_) return;
  localized_ = localized;
  PutInFrontOf(localized_, builtin_);
}

ResourceModule::~ResourceModule() {
  // Passes the same pair that the constructor recorded, so that the use counts balance.
  if (localized_) DropFromFrontOf(localized_, builtin_);
}

// Searches the kept tables directly, without the lock and the repeated checks of the lookups by
// module. The resources:: prefix is needed because the member of the same name hides the free
// function.
std::optional<std::u16string_view> ResourceModule::FindString(UINT id) const {
  return FirstFound(localizedTables_, builtinTables_,
                    [id](const ResourceDirectory& d) { return resources::FindString(d, id); });
}

std::u16string ResourceModule::LoadString(UINT id) const { return std::u16string(FindString(id).value_or(u"")); }

const DialogTemplate* ResourceModule::FindDialogTemplate(UINT id) const {
  return FirstFound(localizedTables_, builtinTables_,
                    [id](const ResourceDirectory& d) { return resources::FindDialogTemplate(d, id); });
}

const MenuTemplate* ResourceModule::FindMenu(UINT id) const {
  return FirstFound(localizedTables_, builtinTables_,
                    [id](const ResourceDirectory& d) { return resources::FindMenu(d, id); });
}

const BinaryResource* ResourceModule::FindBinaryResource(std::string_view type, UINT id) const {
  return FirstFound(localizedTables_, builtinTables_,
                    [type, id](const ResourceDirectory& d) { return resources::FindBinaryResource(d, type, id); });
}

}  // namespace zyvo::resources
