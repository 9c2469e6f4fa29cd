/*
 * Keeps a hive's keys and values in two SQL tables: reg_key rows point to their parent's id, and
 * reg_value rows to their key's id. FindPath or CreatePath turns a path into an id, which the
 * other methods take. Reads come back empty when the hive has no tables, while changes go through
 * Writable, which throws.
 */
#include "registry/hive_session.h"

namespace zyvo::registry {

HiveDatabase& HiveSession::Writable() {
  // Writes always run on a created hive (hive_cache.h); anything else is a bug here.
  if (!HasKeys()) throw HiveFailure{ERROR_REGISTRY_IO_FAILED};
  return *db_;
}

std::optional<KeyId> HiveSession::FindPath(const std::vector<std::u16string>& folded) {
  KeyId id = kRootKey;
  // Tested ahead of HasKeys, so the root is found even when db_ is null.
  if (folded.empty()) return id;
  if (!HasKeys()) return std::nullopt;
  for (const std::u16string& name : folded) {
    // One query per level: software\zyvo looks up software under 0, then zyvo under the id found.
    Statement find = db_->Prepare("SELECT id FROM reg_key WHERE parent = ?1 AND folded = ?2");
    find.Bind(1, id).Bind(2, name);
    if (!find.Step()) return std::nullopt;
    id = find.Int(0);
  }
  return id;
}

// folded is indexed by positions in names, so both need the same length. created is overwritten
// each round and so speaks of the last key: if A exists and B does not, A\B gives true. An empty
// path gives back from and false.
CreatedKey HiveSession::CreatePath(KeyId from, const std::vector<std::u16string>& names,
                                   const std::vector<std::u16string>& folded) {
  HiveDatabase& db = Writable();
  CreatedKey result{from, false};
  for (std::size_t i = 0; i < names.size(); ++i) {
    Statement find = db.Prepare("SELECT id FROM reg_key WHERE parent = ?1 AND folded = ?2");
    find.Bind(1, result.id).Bind(2, folded[i]);
    if (find.Step()) {
      result = {find.Int(0), false};
      continue;
    }
    Statement insert = db.Prepare("INSERT INTO reg_key(parent, name, folded) VALUES(?1, ?2, ?3)");
    insert.Bind(1, result.id).Bind(2, names[i]).Bind(3, folded[i]).Run();
    // Read before another insert on this connection can replace it.
    result = {db.LastInsertId(), true};
  }
  return result;
}

std::vector<StoredName> HiveSession::Subkeys(KeyId key) {
  std::vector<StoredName> names;
  if (!HasKeys()) return names;
  // There is no ORDER BY, so callers must not rely on the order of the rows.
  Statement list = db_->Prepare("SELECT name, folded FROM reg_key WHERE parent = ?1");
  list.Bind(1, key);
  while (list.Step()) names.push_back({list.Text(0), list.Text(1)});
  return names;
}

bool HiveSession::HasSubkeys(KeyId key) {
  if (!HasKeys()) return false;
  Statement any = db_->Prepare("SELECT 1 FROM reg_key WHERE parent = ?1 LIMIT 1");
  any.Bind(1, key);
  return any.Step();
}

std::vector<StoredValue> HiveSession::Values(KeyId key) {
  std::vector<StoredValue> values;
  if (!HasKeys()) return values;
  Statement list = db_->Prepare("SELECT name, folded, type, data FROM reg_value WHERE key = ?1");
  list.Bind(1, key);
  while (list.Step())
    values.push_back({list.Text(0), list.Text(1), static_cast<DWORD>(list.Int(2)), list.Blob(3)});
  return values;
}

std::optional<StoredValue> HiveSession::Value(KeyId key, const std::u16string& folded) {
  if (!HasKeys()) return std::nullopt;
  Statement find = db_->Prepare("SELECT name, type, data FROM reg_value WHERE key = ?1 AND folded = ?2");
  find.Bind(1, key).Bind(2, folded);
  if (!find.Step()) return std::nullopt;
  return StoredValue{find.Text(0), folded, static_cast<DWORD>(find.Int(1)), find.Blob(2)};
}

void HiveSession::SetValue(KeyId key, const std::u16string& name, const std::u16string& folded, DWORD type,
                           const std::vector<BYTE>& data) {
  // The update leaves name out, so writing PATH over Path changes only type and data. ON CONFLICT
  // needs (key, folded) to be unique in the table.
  Statement upsert = Writable().Prepare(
      "INSERT INTO reg_value(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
  upsert.Bind(1, key).Bind(2, name).Bind(3, folded).Bind(4, static_cast<std::int64_t>(type)).Bind(5, data).Run();
}

bool HiveSession::DeleteValue(KeyId key, const std::u16string& folded) {
  HiveDatabase& db = Writable();
  Statement remove = db.Prepare("DELETE FROM reg_value WHERE key = ?1 AND folded = ?2");
  remove.Bind(1, key).Bind(2, folded).Run();
  // The count is that of the latest change on the connection, so it is read before another runs.
  return db.Changes() > 0;
}

void HiveSession::DeleteTree(KeyId key, bool keepKey) {
  HiveDatabase& db = Writable();
  // Values go first because the walk follows reg_key rows; with those gone, the values of deeper
  // keys could not be found. It starts at the key itself, so the key's own values go even with
  // keepKey.
  Statement values = db.Prepare(
      "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_key k JOIN tree t ON k.parent = t.id) "
      "DELETE FROM reg_value WHERE key IN tree");
  values.Bind(1, key).Run();
  // This walk starts at the children: for key 5 with child 7 and grandchild 9, it deletes rows 7
  // and 9 and leaves 5 to the last statement.
  Statement below = db.Prepare(
      "WITH RECURSIVE tree(id) AS (SELECT id FROM reg_key WHERE parent = ?1 "
      "UNION ALL SELECT k.id FROM reg_key k JOIN tree t ON k.parent = t.id) "
      "DELETE FROM reg_key WHERE id IN tree");
  below.Bind(1, key).Run();
  if (keepKey || key == kRootKey) return;
  Statement self = db.Prepare("DELETE FROM reg_key WHERE id = ?1");
  self.Bind(1, key).Run();
}

}  // namespace zyvo::registry
