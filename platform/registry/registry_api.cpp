// The registry functions: handle checks and argument rules here, the key and
// value work in hive sessions (hive_session.h), one transaction per call.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <utility>

#include "registry/key_handle.h"
#include "registry/name_fold.h"
#include "zyvo/guarded_call.h"
#include "zyvo/registry.h"

using namespace zyvo::registry;

namespace {

using KeyPtr = std::shared_ptr<const ZyvoRegistryKey>;

// Every requested bit must be present: a key opened with one of two requested rights is refused.
bool Allows(const ZyvoRegistryKey& key, REGSAM rights) { return (key.access & rights) == rights; }

// A null name and an empty one become the same text, so both address the same value.
std::u16string NameOf(LPCWSTR name) { return name ? std::u16string(name) : std::u16string(); }

// Orders folded names by code point, the order of the stored folded texts.
struct CodePointLess {
  // Plain UTF-16 order puts surrogates (D800 to DFFF) before E000 to FFFF, although they encode
  // code points above FFFF. Rank swaps the two blocks: surrogates move to F800 to FFFF, and E000
  // to FFFF moves down to D800 to F7FF. So FF5E ranks as F75E and comes before the surrogate D83D,
  // which ranks as F83D.
  static std::uint32_t Rank(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit + 0x2000u;
    return unit >= 0xE000 ? unit - 0x800u : unit;
  }
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Rank(x) < Rank(y); });
  }
};

// Runs read on the key in each view where it exists, in view order, until it
// returns true. ERROR_KEY_DELETED when the key exists in no view (a root
// always exists).
LONG ReadKey(const ZyvoRegistryKey& key, const std::function<bool(HiveSession&, KeyId)>& read) {
  // An empty name list means a root, which counts as existing even if no view finds it.
  bool exists = key.names.empty();
  bool done = false;
  for (const HiveView& view : ReadViews(key)) {
    const LONG rc = InHive(view.hive, HiveAccess::Read, [&](HiveSession& session) {
      // A view without the key is skipped without an error, so a key present in just one of the
      // views is still read.
      if (const auto id = session.FindPath(view.folded)) {
        exists = true;
        done = read(session, *id);
      }
      return ERROR_SUCCESS;
    });
    // A hive error ends the walk even if an earlier view already gave a result. Callers must
    // therefore check the returned code before they use what read has captured.
    if (rc != ERROR_SUCCESS) return rc;
    if (done) break;
  }
  return exists ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The key a write goes to, or null when it was deleted since it was opened.
std::optional<KeyId> KeyForWrite(HiveSession& session, const HiveView& view) {
  // A view that creates missing keys makes the whole path from the hive's root, so a write through
  // it does not fail for want of the key. Other views just look the path up and may give null.
  if (view.createsMissing) return session.CreatePath(kRootKey, view.names, view.folded).id;
  return session.FindPath(view.folded);
}

// Runs write on the key's write side in one write transaction.
LONG WriteKey(const ZyvoRegistryKey& key, const std::function<LONG(HiveSession&, KeyId)>& write) {
  const HiveView view = WriteView(key);
  // The key is looked up and written in the same session, so the id is used where it was obtained.
  // The code that write returns is what the session callback returns.
  return InHive(view.hive, HiveAccess::Write, [&](HiveSession& session) {
    const auto id = KeyForWrite(session, view);
    return id ? write(session, *id) : ERROR_KEY_DELETED;
  });
}

// The entry at index among all subkeys or values of the key (which must allow
// rights) over its views, in code point order of their folded names; on equal
// names the first view (the user's) wins. ERROR_NO_MORE_ITEMS past the last.
template <typename Entry, typename List>
LONG EntryAt(HKEY hKey, REGSAM rights, List list, DWORD index, Entry& entry) {
  // Holding the shared pointer keeps the key object alive for the rest of the call, even if
  // another thread closes the handle meanwhile.
  const KeyPtr key = LookUpKey(hKey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (!Allows(*key, rights)) return ERROR_ACCESS_DENIED;
  std::map<std::u16string, Entry, CodePointLess> merged;
  const LONG rc = ReadKey(*key, [&](HiveSession& session, KeyId id) {
    // emplace leaves an existing entry alone, which is what lets the first view win. The map key
    // is copied from found.folded before found is moved from, because a pair constructs its first
    // member before its second.
    for (Entry& found : list(session, id)) merged.emplace(found.folded, std::move(found));
    // False makes ReadKey go on to the next view; true would leave the merge incomplete.
    return false;
  });
  if (rc != ERROR_SUCCESS) return rc;
  // The merged map is rebuilt on every call, so an index has meaning only while the key stays
  // unchanged: after an entry is added or deleted, later names shift by one. With three merged
  // entries, indexes 0 to 2 succeed and 3 ends the enumeration.
  if (index >= merged.size()) return ERROR_NO_MORE_ITEMS;
  entry = std::move(std::next(merged.begin(), index)->second);
  return ERROR_SUCCESS;
}

// The boundary guard with the registry's own codes.
template <class Call>
LONG GuardedCall(Call&& call) {
  return zyvo::GuardedCall<LONG>(std::forward<Call>(call), ERROR_OUTOFMEMORY, ERROR_INTERNAL_ERROR);
}

}  // namespace

LONG RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  // The result pointer is checked and cleared before anything else can fail, so every later error
  // leaves the caller with a null handle.
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return GuardedCall([&] {
    const KeyPtr parent = LookUpKey(hKey);
    if (!parent) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    if (!SplitSubKey(lpSubKey, names)) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const ZyvoRegistryKey> child = ChildKey(*parent, names, samDesired);
    // ChildKey's result alone does not show that the key is there. This read does no work on the
    // key but proves that at least one view holds it, and it stops at the first that does.
    const LONG rc = ReadKey(*child, [](HiveSession&, KeyId) { return true; });
    // A key that was never opened cannot be reported as deleted, so the caller gets the code for a
    // missing key instead.
    if (rc != ERROR_SUCCESS) return rc == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : rc;
    *phkResult = AddHandle(std::move(child));
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult, DWORD* lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return GuardedCall([&] {
    const KeyPtr parent = LookUpKey(hKey);
    if (!parent) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    if (!SplitSubKey(lpSubKey, names)) return ERROR_INVALID_PARAMETER;
    // The right is needed only when there are names below the parent; an empty path refers to the
    // parent itself.
    if (!names.empty() && !Allows(*parent, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    std::shared_ptr<const ZyvoRegistryKey> child = ChildKey(*parent, names, samDesired);
    bool created = false;
    const LONG rc = WriteKey(*parent, [&](HiveSession& session, KeyId id) {
      // CreatePath starts at the parent's id and so needs just the folded names below it. With two
      // names in the parent and three in the subkey path, these are the last three of the child's
      // five.
      std::vector<std::u16string> folded(child->folded.end() - names.size(), child->folded.end());
      created = session.CreatePath(id, names, folded).created;
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    // The disposition is written after the write has succeeded; on failure the caller's variable
    // keeps its old value.
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = AddHandle(std::move(child));
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                     DWORD* lpcbData) {
  // A data buffer without a size cannot be filled, but a size without a buffer is a valid question
  // for the length.
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return GuardedCall([&] {
    const KeyPtr key = LookUpKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!Allows(*key, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    const std::u16string folded = FoldName(NameOf(lpValueName));
    std::optional<StoredValue> value;
    const LONG rc = ReadKey(*key, [&](HiveSession& session, KeyId id) {
      value = session.Value(id, folded);
      // The first view that has the value ends the search, so it hides a value of the same name in
      // later views.
      return value.has_value();
    });
    if (rc != ERROR_SUCCESS) return rc;
    // Here the key exists, but none of its views holds the value.
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = value->type;
    if (!lpcbData) return ERROR_SUCCESS;
    const DWORD size = static_cast<DWORD>(value->data.size());
    // This must be worked out before *lpcbData is overwritten with the real size. For 12 bytes of
    // data and a buffer of 8, the caller gets 12 and ERROR_MORE_DATA, and no byte is copied.
    const bool fits = size <= *lpcbData;
    *lpcbData = size;
    if (!lpData) return ERROR_SUCCESS;
    if (!fits) return ERROR_MORE_DATA;
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(lpData, value->data.data(), size);
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData) {
  // Null data with a count of zero is accepted and stores an empty value.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  return GuardedCall([&] {
    const KeyPtr key = LookUpKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!Allows(*key, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const std::u16string name = NameOf(lpValueName);
    const std::vector<BYTE> data(lpData, lpData + cbData);
    return WriteKey(*key, [&](HiveSession& session, KeyId id) {
      // The name goes in twice: as the caller wrote it, which enumeration returns, and folded,
      // which lookups compare.
      session.SetValue(id, name, FoldName(name), dwType, data);
      return ERROR_SUCCESS;
    });
  });
}

LONG RegDeleteValue(HKEY hKey, LPCWSTR lpValueName) {
  return GuardedCall([&] {
    const KeyPtr key = LookUpKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!Allows(*key, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const HiveView view = WriteView(*key);
    const std::u16string folded = FoldName(NameOf(lpValueName));
    return InHive(view.hive, HiveAccess::Write, [&](HiveSession& session) {
      // FindPath is used instead of WriteKey because WriteKey may create the key, and a deletion
      // should not leave a new key behind.
      const auto id = session.FindPath(view.folded);
      // In a view that creates missing keys, an absent key just means that nothing has been
      // written there yet, so the value is missing. In any other view the key must have gone since
      // it was opened.
      if (!id) return view.createsMissing ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
      return session.DeleteValue(*id, folded) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
  });
}

namespace {

// Deletes the subkey (the key itself for an empty path); with whole, its
// subkeys too, else only when it has none.
LONG DeleteSubKey(HKEY hKey, LPCWSTR lpSubKey, bool whole) {
  return GuardedCall([&] {
    const KeyPtr parent = LookUpKey(hKey);
    if (!parent) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    if (!SplitSubKey(lpSubKey, names)) return ERROR_INVALID_PARAMETER;
    const auto target = ChildKey(*parent, names, parent->access);
    // This also catches an empty path on a root handle, since the target then has no names.
    if (target->names.empty()) return ERROR_ACCESS_DENIED;  // a root cannot go
    const HiveView view = WriteView(*target);
    return InHive(view.hive, HiveAccess::Write, [&](HiveSession& session) {
      const auto id = session.FindPath(view.folded);
      if (!id) return ERROR_FILE_NOT_FOUND;
      // The check for subkeys and the deletion share one write session. Without whole, a key that
      // has subkeys is refused and left as it was.
      if (!whole && session.HasSubkeys(*id)) return ERROR_ACCESS_DENIED;
      session.DeleteTree(*id, false);
      return ERROR_SUCCESS;
    });
  });
}

}  // namespace

LONG RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey) { return DeleteSubKey(hKey, lpSubKey, false); }

LONG RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey) {
  // A null or empty path does not go through DeleteSubKey: the code below works on the handle's
  // own key, accepts a root and passes true to DeleteTree.
  if (lpSubKey && *lpSubKey) return DeleteSubKey(hKey, lpSubKey, true);
  return GuardedCall([&] {
    const KeyPtr key = LookUpKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    const HiveView view = WriteView(*key);
    return InHive(view.hive, HiveAccess::Write, [&](HiveSession& session) {
      const auto id = session.FindPath(view.folded);
      if (!id) return view.createsMissing ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
      session.DeleteTree(*id, true);
      return ERROR_SUCCESS;
    });
  });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved, LPWSTR lpClass,
                  DWORD* lpcchClass, void* lpftLastWriteTime) {
  if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
  return GuardedCall([&] {
    StoredName subkey;
    const LONG rc = EntryAt(
        hKey, KEY_ENUMERATE_SUB_KEYS, [](HiveSession& session, KeyId id) { return session.Subkeys(id); }, dwIndex,
        subkey);
    if (rc != ERROR_SUCCESS) return rc;
    const std::u16string& name = subkey.name;
    // The comparison is strict to leave room for the terminating null: a name of 5 units needs a
    // capacity of 6. The count handed back is 5 in either case, so a caller that retries must add
    // one.
    const bool fits = name.size() < *lpcchName;
    *lpcchName = static_cast<DWORD>(name.size());
    if (!fits) return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), lpName);
    lpName[name.size()] = u'\0';
    // The class is reported as empty, and its buffer is touched only if it has room for the null.
    if (lpcchClass) {
      if (lpClass && *lpcchClass) lpClass[0] = u'\0';
      *lpcchClass = 0;
    }
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                  DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return GuardedCall([&] {
    StoredValue value;
    const LONG rc = EntryAt(
        hKey, KEY_QUERY_VALUE, [](HiveSession& session, KeyId id) { return session.Values(id); }, dwIndex, value);
    if (rc != ERROR_SUCCESS) return rc;
    const DWORD size = static_cast<DWORD>(value.data.size());
    // Both tests need the caller's capacities, so they come before the counts are overwritten. The
    // name needs one unit more for its null, while the data may fill its buffer exactly.
    const bool nameFits = value.name.size() < *lpcchValueName;
    const bool dataFits = !lpData || size <= *lpcbData;
    *lpcchValueName = static_cast<DWORD>(value.name.size());
    if (lpType) *lpType = value.type;
    if (lpcbData) *lpcbData = size;
    // Type and both sizes are already set here, so one failed call tells the caller all it needs
    // for a retry. Neither buffer is filled, even if just one was too small.
    if (!nameFits || !dataFits) return ERROR_MORE_DATA;
    std::copy(value.name.begin(), value.name.end(), lpValueName);
    lpValueName[value.name.size()] = u'\0';
    if (lpData && size) std::memcpy(lpData, value.data.data(), size);
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY hKey) {
  // Root handles are not taken out of the handle table, so closing one succeeds without effect.
  if (IsRootHandle(hKey)) return ERROR_SUCCESS;
  return RemoveHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
