// The key and value operations of one hive inside one transaction (see
// hive_cache.h, which starts and ends it). Keys are found by paths of folded
// names; the root key of a hive always exists. A session over a hive that has
// no file yet, or no tables, finds nothing but the root. Failures are thrown
// as HiveFailure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "registry/hive_database.h"
#include "zyvo/registry.h"

namespace zyvo::registry {

using KeyId = std::int64_t;
inline constexpr KeyId kRootKey = 0;

struct StoredName {
  std::u16string name;    // as created
  std::u16string folded;  // what compares
};

struct StoredValue {
  std::u16string name;
  std::u16string folded;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct CreatedKey {
  KeyId id;
  bool created;  // the last key of the path did not exist before
};

class HiveSession {
 public:
  // db is null for a hive whose file does not exist.
  explicit HiveSession(HiveDatabase* db) : db_(db) {}

  std::optional<KeyId> FindPath(const std::vector<std::u16string>& folded);
  // Finds the path below `from`, creating the keys that are missing.
  CreatedKey CreatePath(KeyId from, const std::vector<std::u16string>& names,
                        const std::vector<std::u16string>& folded);
  std::vector<StoredName> Subkeys(KeyId key);
  bool HasSubkeys(KeyId key);
  // Values with their data.
  std::vector<StoredValue> Values(KeyId key);
  std::optional<StoredValue> Value(KeyId key, const std::u16string& folded);
  // Adds or replaces a value; a replaced value keeps its name's case.
  void SetValue(KeyId key, const std::u16string& name, const std::u16string& folded, DWORD type,
                const std::vector<BYTE>& data);
  // False when there was no such value.
  bool DeleteValue(KeyId key, const std::u16string& folded);
  // Deletes everything below the key and its values; the key itself too
  // unless keepKey (the root is always kept).
  void DeleteTree(KeyId key, bool keepKey);

 private:
  bool HasKeys() const { return db_ && db_->hasSchema(); }
  HiveDatabase& Writable();

  HiveDatabase* db_;
};

}  // namespace zyvo::registry
