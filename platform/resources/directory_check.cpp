// Finding a module's resource tables and checking that they are well formed,
// so that a damaged or foreign library is ignored rather than read blindly.
#include <dlfcn.h>

#include <cstring>

#include "resources/resources.h"

namespace zyvo::resources {
namespace {

// Far above what any script holds; a count beyond it is garbage.
constexpr std::uint32_t kMaxEntries = 65536;
constexpr std::uint32_t kMaxTextLength = 65535;
// Bounds the recursion through pop-ups, which would not end if a damaged table pointed back at
// itself.
constexpr int kMaxMenuDepth = 16;

template <class Entry>
bool IsTable(const Entry* entries, std::uint32_t count) {
  // An empty table may have a null pointer, a filled one may not. The limit keeps a garbage count
  // from sending the loops far past the table.
  return count <= kMaxEntries && (count == 0 || entries != nullptr);
}

// Identifiers strictly ascending: sorted and none twice.
template <class Entry>
bool IsAscending(const Entry* entries, std::uint32_t count) {
  // Starting at 1 lets tables with no entry or a single one pass without a comparison.
  for (std::uint32_t i = 1; i < count; ++i)
    if (entries[i - 1].id >= entries[i].id) return false;
  return true;
}

// Rejects just the letters a to z; digits and other characters pass. FindBinaryResource converts
// the wanted type to upper case, so a type stored in lower case could not be found.
bool IsUpperCaseName(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c)
    if (*c >= 'a' && *c <= 'z') return false;
  return true;
}

bool AreStringsWellFormed(const StringResource* strings, std::uint32_t count) {
  // IsTable has to come first, because IsAscending already reads the entries.
  if (!IsTable(strings, count) || !IsAscending(strings, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!strings[i].text || strings[i].length > kMaxTextLength) return false;
  return true;
}

// A null fontName is allowed and so not tested. The controls are not checked for order, as they
// stand in tab order and may share the identifier -1.
bool IsDialogWellFormed(const DialogTemplate& dialog) {
  if (!dialog.caption || !IsTable(dialog.controls, dialog.controlCount)) return false;
  for (std::uint32_t i = 0; i < dialog.controlCount; ++i)
    if (!dialog.controls[i].className || !dialog.controls[i].text) return false;
  return true;
}

bool AreDialogsWellFormed(const DialogTemplate* dialogs, std::uint32_t count) {
  if (!IsTable(dialogs, count) || !IsAscending(dialogs, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!IsDialogWellFormed(dialogs[i])) return false;
  return true;
}

bool AreMenuItemsWellFormed(const MenuItem* items, std::uint32_t count, int depth) {
  if (depth > kMaxMenuDepth || !IsTable(items, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const MenuItem& item = items[i];
    const bool isPopup = (item.flags & kMenuPopup) != 0;
    // The pop-up flag and the items pointer must agree: a flag without items fails, and so do
    // items without the flag.
    if (!item.text || isPopup != (item.items != nullptr)) return false;
    // The menu bar is depth 1, so sixteen nested levels pass and a seventeenth is refused.
    if (isPopup && !AreMenuItemsWellFormed(item.items, item.itemCount, depth + 1)) return false;
  }
  return true;
}

bool AreMenusWellFormed(const MenuTemplate* menus, std::uint32_t count) {
  if (!IsTable(menus, count) || !IsAscending(menus, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!AreMenuItemsWellFormed(menus[i].items, menus[i].itemCount, 1)) return false;
  return true;
}

bool AreBinariesWellFormed(const BinaryResource* binaries, std::uint32_t count) {
  if (!IsTable(binaries, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const BinaryResource& binary = binaries[i];
    if (!IsUpperCaseName(binary.type) || (binary.size > 0 && !binary.data)) return false;
    if (i == 0) continue;
    // Must use the same order as the search in FindBinaryResource. ANIMATION 5, ANIMATION 7, WAVE
    // 1 passes; a second ANIMATION 7 would fail.
    const int order = std::strcmp(binaries[i - 1].type, binary.type);
    if (order > 0 || (order == 0 && binaries[i - 1].id >= binary.id)) return false;
  }
  return true;
}

}  // namespace

bool IsWellFormed(const ResourceDirectory& directory) {
  // Magic and version are tested first, so the table fields are not read from data of another
  // layout.
  return directory.magic == kResourceDirectoryMagic && directory.formatVersion == kResourceFormatVersion &&
         AreStringsWellFormed(directory.strings, directory.stringCount) &&
         AreDialogsWellFormed(directory.dialogs, directory.dialogCount) &&
         AreMenusWellFormed(directory.menus, directory.menuCount) &&
         AreBinariesWellFormed(directory.binaries, directory.binaryCount);
}

const ResourceDirectory* FindResourceDirectory(HMODULE module) {
  // With glibc a null handle is RTLD_DEFAULT, and dlsym would search the whole process instead of
  // one module.
  if (!module) return nullptr;
  const auto* directory =
      static_cast<const ResourceDirectory*>(dlsym(reinterpret_cast<void*>(module), kResourceDirectorySymbol));
  return directory && IsWellFormed(*directory) ? directory : nullptr;
}

}  // namespace zyvo::resources
