/*
 * Turns HKEYs into key objects, and key objects into places inside the hives. To make a handle,
 * LookUpKey gives the parent, SplitSubKey and ChildKey extend its path, and AddHandle puts the
 * result in a table that one mutex guards. ReadViews and WriteView map a key's root and path to
 * the hives to search or change.
 */
#include "registry/key_handle.h"

#include <mutex>
#include <unordered_map>

#include "registry/name_fold.h"

namespace zyvo::registry {
namespace {

// Counted in UTF-16 code units, so a character stored as a surrogate pair takes two.
constexpr std::size_t kMaxKeyNameLength = 255;

std::shared_ptr<const ZyvoRegistryKey> RootKey(RegistryRoot root) {
  return std::make_shared<const ZyvoRegistryKey>(ZyvoRegistryKey{root, {}, {}, KEY_ALL_ACCESS});
}

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<HKEY, std::shared_ptr<const ZyvoRegistryKey>> live;
  std::uintptr_t lastToken = 0x10000;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;  // outlives static destructors of callers
  return *table;
}

// Puts Software\Classes before the path for the classes view: .txt becomes Software\Classes\.txt.
// names and folded grow together, so an index means the same part in both.
HiveView ViewIn(HiveKind hive, const ZyvoRegistryKey& key, bool classes) {
  HiveView view{hive, {}, {}, classes};
  if (classes) {
    view.names = {u"Software", u"Classes"};
    view.folded = {FoldName(u"Software"), FoldName(u"Classes")};
  }
  view.names.insert(view.names.end(), key.names.begin(), key.names.end());
  view.folded.insert(view.folded.end(), key.folded.begin(), key.folded.end());
  return view;
}

}  // namespace

bool IsRootHandle(HKEY handle) {
  return handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE || handle == HKEY_CLASSES_ROOT;
}

// The caller shares ownership of the key, so it stays valid even if another thread removes the
// handle meanwhile.
std::shared_ptr<const ZyvoRegistryKey> LookUpKey(HKEY handle) {
  static const auto currentUser = RootKey(RegistryRoot::CurrentUser);
  static const auto localMachine = RootKey(RegistryRoot::LocalMachine);
  static const auto classesRoot = RootKey(RegistryRoot::ClassesRoot);
  if (handle == HKEY_CURRENT_USER) return currentUser;
  if (handle == HKEY_LOCAL_MACHINE) return localMachine;
  if (handle == HKEY_CLASSES_ROOT) return classesRoot;
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto it = table.live.find(handle);
  return it == table.live.end() ? nullptr : it->second;
}

HKEY AddHandle(std::shared_ptr<const ZyvoRegistryKey> key) {
  // Handles are tokens that are never reused, so a stale handle cannot reach
  // a key opened later; they are never dereferenced.
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  HKEY handle;
  // Tokens start at 0x10008. One equal to a root constant is skipped, because LookUpKey tests the
  // roots before the table and would never reach the new key.
  do {
    table.lastToken += 8;
    handle = reinterpret_cast<HKEY>(table.lastToken);
  } while (IsRootHandle(handle));
  table.live.emplace(handle, std::move(key));
  return handle;
}

bool RemoveHandle(HKEY handle) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.live.erase(handle) != 0;
}

bool SplitSubKey(LPCWSTR subKey, std::vector<std::u16string>& names) {
  names.clear();
  if (!subKey || !*subKey) return true;
  std::u16string_view rest(subKey);
  if (rest.back() == u'\\') rest.remove_suffix(1);
  for (;;) {
    const std::size_t slash = rest.find(u'\\');
    const std::u16string_view name = rest.substr(0, slash);
    // On false, names may already hold the parts before the bad one.
    if (name.empty() || name.size() > kMaxKeyNameLength) return false;
    names.emplace_back(name);
    if (slash == std::u16string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

std::shared_ptr<ZyvoRegistryKey> ChildKey(const ZyvoRegistryKey& parent, const std::vector<std::u16string>& names,
                                          REGSAM access) {
  // Copying the parent brings its root and path; its access is replaced, not combined.
  auto child = std::make_shared<ZyvoRegistryKey>(parent);
  child->access = access;
  for (const std::u16string& name : names) {
    child->names.push_back(name);
    child->folded.push_back(FoldName(name));
  }
  return child;
}

std::vector<HiveView> ReadViews(const ZyvoRegistryKey& key) {
  switch (key.root) {
    case RegistryRoot::CurrentUser:
      return {ViewIn(HiveKind::User, key, false)};
    case RegistryRoot::LocalMachine:
      return {ViewIn(HiveKind::Machine, key, false)};
    case RegistryRoot::ClassesRoot:
      break;
  }
  return {ViewIn(HiveKind::User, key, true), ViewIn(HiveKind::Machine, key, true)};
}

HiveView WriteView(const ZyvoRegistryKey& key) {
  if (key.root == RegistryRoot::CurrentUser) return ViewIn(HiveKind::User, key, false);
  // Local machine and classes keys both write to the machine hive; only classes keys get the
  // prefix and createsMissing.
  return ViewIn(HiveKind::Machine, key, key.root == RegistryRoot::ClassesRoot);
}

}  // namespace zyvo::registry
