// Registry key handles. The three roots are constants; every other HKEY is a
// token for a key object (its root and path, as opened) that is valid from the
// open or create that made it until RegCloseKey. Tokens are looked up in a
// table of live handles and never reused, so a closed or made-up handle is
// refused instead of followed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "registry/hive_cache.h"
#include "zyvo/registry.h"

namespace zyvo::registry {
enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };
}  // namespace zyvo::registry

// What an HKEY stands for. Immutable once made, so threads may share it.
struct ZyvoRegistryKey {
  zyvo::registry::RegistryRoot root;
  std::vector<std::u16string> names;   // the path below the root, as given
  std::vector<std::u16string> folded;  // the same names case-folded
  REGSAM access;
};

namespace zyvo::registry {

// Where a key lives in one hive: the full path from that hive's root.
struct HiveView {
  HiveKind hive;
  std::vector<std::u16string> names;
  std::vector<std::u16string> folded;
  // Keys of the merged classes view exist when either side has them, so a
  // write creates the machine side's key when it is missing.
  bool createsMissing;
};

// The key behind a handle (a root or a live handle), or null.
std::shared_ptr<const ZyvoRegistryKey> LookUpKey(HKEY handle);
// Makes a new live handle for the key.
HKEY AddHandle(std::shared_ptr<const ZyvoRegistryKey> key);
// Ends a live handle; false when it is none. The roots are never closed.
bool RemoveHandle(HKEY handle);
bool IsRootHandle(HKEY handle);

// Splits a subkey path at its backslashes (one trailing backslash allowed);
// false for an empty part or a name longer than 255 characters.
bool SplitSubKey(LPCWSTR subKey, std::vector<std::u16string>& names);
// The key below parent at the given relative path.
std::shared_ptr<ZyvoRegistryKey> ChildKey(const ZyvoRegistryKey& parent, const std::vector<std::u16string>& names,
                                          REGSAM access);

// Where reads look, in order: the user's side first for the classes view.
std::vector<HiveView> ReadViews(const ZyvoRegistryKey& key);
// Where writes and deletes go: the machine's side for the classes view.
HiveView WriteView(const ZyvoRegistryKey& key);

}  // namespace zyvo::registry
