// Lookups in a resource directory (tables sorted by identifier) and in a module.
#include <algorithm>
#include <cstring>
#include <string>

#include "resources/fallback_modules.h"
#include "resources/resources.h"

namespace zyvo::resources {
namespace {

template <class Entry>
const Entry* FindById(const Entry* entries, std::uint32_t count, UINT id) {
  const Entry* end = entries + count;
  const Entry* found =
      std::lower_bound(entries, end, id, [](const Entry& entry, UINT wanted) { return entry.id < wanted; });
  // lower_bound stops at the first identifier not below the wanted one, which need not be equal.
  // Among 10, 20 and 30, a search for 25 stops at 30 and gives null. The bisection relies on the
  // ascending order that IsWellFormed has checked.
  return found != end && found->id == id ? found : nullptr;
}

// Converts just a to z, so the result does not depend on the locale.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The module's own resources, then those of the built-in module behind it.
template <class Lookup>
auto InModule(HMODULE module, Lookup lookup) {
  // Goes back one step only: a module recorded behind the built-in one is not consulted.
  const HMODULE builtin = BuiltinBehind(module);
  return FirstFound(FindResourceDirectory(module), builtin ? FindResourceDirectory(builtin) : nullptr, lookup);
}

}  // namespace

std::optional<std::u16string_view> FindString(const ResourceDirectory& directory, UINT id) {
  const StringResource* found = FindById(directory.strings, directory.stringCount, id);
  if (!found) return std::nullopt;
  return std::u16string_view(found->text, found->length);
}

const DialogTemplate* FindDialogTemplate(const ResourceDirectory& directory, UINT id) {
  return FindById(directory.dialogs, directory.dialogCount, id);
}

const MenuTemplate* FindMenu(const ResourceDirectory& directory, UINT id) {
  return FindById(directory.menus, directory.menuCount, id);
}

const BinaryResource* FindBinaryResource(const ResourceDirectory& directory, std::string_view type, UINT id) {
  const std::string wanted = UpperCase(type);
  const BinaryResource* end = directory.binaries + directory.binaryCount;
  // The 0 is a dummy that the comparison ignores; the real search key is the captured type and
  // identifier.
  const BinaryResource* found =
      std::lower_bound(directory.binaries, end, 0, [&](const BinaryResource& entry, int) {
        const int order = std::strcmp(entry.type, wanted.c_str());
        return order < 0 || (order == 0 && entry.id < id);
      });
  // The end test must come before found is read. With ANIMATION 5 and ANIMATION 7 in the table, a
  // search for ANIMATION 6 stops at 7 and gives null.
  return found != end && wanted == found->type && found->id == id ? found : nullptr;
}

std::optional<std::u16string_view> FindString(HMODULE module, UINT id) {
  // An empty string in the localized library counts as found, because the optional has a value,
  // and so it hides the built-in text.
  return InModule(module, [id](const ResourceDirectory& d) { return FindString(d, id); });
}

// A missing string and an empty one look alike here; FindString tells them apart. The copy stays
// usable after the module is unloaded.
std::u16string LoadString(HMODULE module, UINT id) { return std::u16string(FindString(module, id).value_or(u"")); }

const DialogTemplate* FindDialogTemplate(HMODULE module, UINT id) {
  return InModule(module, [id](const ResourceDirectory& d) { return FindDialogTemplate(d, id); });
}

const MenuTemplate* FindMenu(HMODULE module, UINT id) {
  return InModule(module, [id](const ResourceDirectory& d) { return FindMenu(d, id); });
}

const BinaryResource* FindBinaryResource(HMODULE module, std::string_view type, UINT id) {
  return InModule(module, [type, id](const ResourceDirectory& d) { return FindBinaryResource(d, type, id); });
}

}  // namespace zyvo::resources
