// The registry functions against real hives in a throw-away profile.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "zyvo/registry.h"

namespace {

using zyvo::RegKey;

// Gives the text as UTF-16 bytes with its null, the form in which these tests write string values.
// The copy into a string guarantees a null after the text, which a view does not. An empty text
// gives 2 bytes, and "the default" gives (11 + 1) * 2 = 24.
std::vector<BYTE> StringBytes(std::u16string_view text) {
  std::u16string terminated(text);
  const auto* bytes = reinterpret_cast<const BYTE*>(terminated.c_str());
  return std::vector<BYTE>(bytes, bytes + (terminated.size() + 1) * sizeof(char16_t));
}

// Walks the indexes from 0 until ERROR_NO_MORE_ITEMS, so the names come back in enumeration order.
// Another error is recorded as a test failure and ends the walk with the names found so far;
// without that return the loop could run on for good.
std::vector<std::u16string> SubkeysOf(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    // In and out: the room in characters going in, the name's length without its null coming out.
    // It is therefore set again on each turn; 256 holds the longest name, 255 characters, and the
    // null.
    DWORD length = 256;
    const LONG rc = RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return names;
    EXPECT_EQ(rc, ERROR_SUCCESS);
    if (rc != ERROR_SUCCESS) return names;
    names.emplace_back(name, length);
  }
}

// The same walk over a key's values, asking for names only. The unnamed value appears as an empty
// string.
std::vector<std::u16string> ValueNamesOf(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD length = 256;
    const LONG rc = RegEnumValue(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return names;
    EXPECT_EQ(rc, ERROR_SUCCESS);
    if (rc != ERROR_SUCCESS) return names;
    names.emplace_back(name, length);
  }
}

// Any failure to open counts as absence, so tests that care about the reason look at error() or
// the return code instead.
bool KeyExists(HKEY root, const char16_t* path) { return static_cast<bool>(RegKey::Open(root, path)); }

class RegistryApi : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one has its own profile. As a member it
  // also outlives the keys declared inside the test body.
  zyvo::testing::TempProfile profile_;
};

TEST_F(RegistryApi, NamesCompareWithoutCaseAndKeepTheirCase) {
  struct Case {
    const char16_t* created;
    const char16_t* lookedUp;
  };
  const Case cases[] = {
      {u"MixedCase", u"mIXEDcASE"},
      {u"Ünïcode", u"üNÏCODE"},
      {u"Ωmega", u"ωMEGA"},
      {u"Straße", u"STRASSE"},  // full folding: ß is ss
  };
  RegKey parent = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Names");
  ASSERT_TRUE(parent) << parent.error();
  for (const Case& c : cases) {
    RegKey created = RegKey::Create(parent.get(), c.created);
    ASSERT_TRUE(created);
    // The value gets the same name as its key, so each spelling pair tests both key lookup and
    // value lookup.
    ASSERT_EQ(created.WriteDword(c.created, 7), ERROR_SUCCESS);

    RegKey found = RegKey::Open(parent.get(), c.lookedUp);
    ASSERT_TRUE(found) << zyvo::Utf16ToUtf8(c.lookedUp);
    EXPECT_EQ(found.ReadDword(c.lookedUp), 7u);
    EXPECT_EQ(ValueNamesOf(found.get()), std::vector<std::u16string>{c.created});

    HKEY again = nullptr;
    DWORD disposition = 0;
    // Creating under the other spelling must open the key that is there. The disposition starts at
    // 0, which is neither of the two results the call can report, so a match shows that it was
    // really set.
    ASSERT_EQ(RegCreateKeyEx(parent.get(), c.lookedUp, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // This handle came from the plain function and no RegKey owns it, so it is closed by hand.
    RegCloseKey(again);
  }
  // Rewriting a value under another spelling replaces it and keeps the first name.
  RegKey mixed = RegKey::Open(parent.get(), u"MIXEDCASE", KEY_ALL_ACCESS);
  ASSERT_EQ(mixed.WriteDword(u"MIXEDCASE", 8), ERROR_SUCCESS);
  EXPECT_EQ(mixed.ReadDword(u"mixedcase"), 8u);
  EXPECT_EQ(ValueNamesOf(mixed.get()), std::vector<std::u16string>{u"MixedCase"});
  // Four keys and no doubles, each with the spelling it was created with. The order is that of the
  // folded names by code point: m, s, ü (U+00FC), ω (U+03C9).
  EXPECT_EQ(SubkeysOf(parent.get()), (std::vector<std::u16string>{u"MixedCase", u"Straße", u"Ünïcode", u"Ωmega"}));
}

TEST_F(RegistryApi, UnnamedValueIsTheDefaultValue) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Default");
  DWORD type = 0;
  // The key exists but has no default value yet, and that is reported as not found rather than as
  // an empty string.
  EXPECT_EQ(RegQueryValueEx(key.get(), nullptr, nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

  const std::vector<BYTE> data = StringBytes(u"the default");
  ASSERT_EQ(RegSetValueEx(key.get(), nullptr, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(u"Named", 1), ERROR_SUCCESS);
  EXPECT_EQ(key.ReadString(u""), u"the default");
  DWORD size = 0;
  // A null name wrote the value and an empty name finds it. With no data buffer the call succeeds
  // and reports only the type and the size, 24 bytes with the null.
  EXPECT_EQ(RegQueryValueEx(key.get(), u"", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, data.size());
  // The empty name sorts ahead of all others, so the default value is enumerated first.
  EXPECT_EQ(ValueNamesOf(key.get()), (std::vector<std::u16string>{u"", u"Named"}));

  ASSERT_EQ(RegDeleteValue(key.get(), u""), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(key.get(), nullptr, nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  // Deleted through the empty name, the value is gone for the null name too.
  EXPECT_EQ(RegDeleteValue(key.get(), nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, EveryTypeComesBackAsWritten) {
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // The edges are here on purpose: an empty string still stores its 2-byte null while "No bytes"
  // stores nothing, the number has its top bit set, the binary data holds zero bytes, and the last
  // type is a bare number without a name.
  const Case cases[] = {
      {u"String", REG_SZ, StringBytes(u"héllo, wörld ☃")},
      {u"Empty string", REG_SZ, StringBytes(u"")},
      {u"Expandable", REG_EXPAND_SZ, StringBytes(u"$HOME/files")},
      {u"Number", REG_DWORD, {0x2A, 0x00, 0x00, 0x80}},
      {u"Wide number", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 0xFF}},
      {u"Bytes", REG_BINARY, {0x00, 0xFF, 0x10, 0x00, 0x7F}},
      {u"No bytes", REG_BINARY, {}},
      {u"Other type", 7, {'a', 0, 0, 0}},
  };
  {
    // The writer goes out of scope before the reader opens, so the values are read back through
    // another handle than the one that wrote them.
    RegKey writer = RegKey::Create(HKEY_LOCAL_MACHINE, u"Software\\Types");
    for (const Case& c : cases) ASSERT_EQ(writer.Write(c.name, c.type, c.data), ERROR_SUCCESS) << c.type;
  }
  RegKey reader = RegKey::Open(HKEY_LOCAL_MACHINE, u"Software\\Types");
  ASSERT_TRUE(reader);
  for (const Case& c : cases) {
    DWORD type = 0;
    // The call replaces the size with the number of bytes stored, so it is reset for each value.
    // The longest case, 14 characters and a null, takes 30 of the 64 bytes.
    DWORD size = 64;
    BYTE buffer[64];
    ASSERT_EQ(RegQueryValueEx(reader.get(), c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), c.data) << c.type;
  }
}

TEST_F(RegistryApi, TooSmallBuffersGiveMoreDataAndTheSizeAndStayUntouched) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Buffers");
  const std::vector<BYTE> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(key.WriteBinary(u"Ten", data), ERROR_SUCCESS);
  ASSERT_EQ(RegKey::Create(key.get(), u"Subkey").error(), ERROR_SUCCESS);

  // Filling the buffer with a known byte makes any stray write visible, both on failure and past
  // the end of a successful copy.
  constexpr BYTE kGuard = 0xCC;
  BYTE buffer[16];
  std::memset(buffer, kGuard, sizeof buffer);
  DWORD type = 0;
  // One byte short of the ten stored. The call must still report the type and the size needed, but
  // copy nothing, not even the nine bytes that would fit.
  DWORD size = 9;
  EXPECT_EQ(RegQueryValueEx(key.get(), u"Ten", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, REG_BINARY);
  for (BYTE b : buffer) EXPECT_EQ(b, kGuard);

  size = 10;
  EXPECT_EQ(RegQueryValueEx(key.get(), u"Ten", nullptr, &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 10), data);
  // An exact fit succeeds, and bytes 10 to 15 keep the guard.
  for (std::size_t i = 10; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], kGuard);

  // Enumeration: the name needs room for its null, the data its bytes.
  char16_t name[8];
  std::fill(std::begin(name), std::end(name), u'#');
  DWORD length = 3;  // "Ten" without its null
  size = sizeof buffer;
  EXPECT_EQ(RegEnumValue(key.get(), 0, name, &length, nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  // The length reported on failure leaves out the null, so a caller has to add one before trying
  // again: 3 becomes 4.
  EXPECT_EQ(length, 3u);
  for (char16_t c : name) EXPECT_EQ(c, u'#');
  // The buffer still holds the ten bytes of the successful read, so it is filled again before the
  // next check.
  std::memset(buffer, kGuard, sizeof buffer);
  length = 8;
  // Now the name fits and the data does not. Neither may be written: a caller gets the whole entry
  // or none of it.
  size = 4;
  EXPECT_EQ(RegEnumValue(key.get(), 0, name, &length, nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  for (BYTE b : buffer) EXPECT_EQ(b, kGuard);
  for (char16_t c : name) EXPECT_EQ(c, u'#');

  length = 6;  // "Subkey" without its null
  EXPECT_EQ(RegEnumKeyEx(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(length, 6u);
  for (char16_t c : name) EXPECT_EQ(c, u'#');
  // Six letters and the null fit exactly. The last element, index 7, lies beyond the stated room
  // and must keep its mark.
  length = 7;
  EXPECT_EQ(RegEnumKeyEx(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Subkey");
  EXPECT_EQ(name[7], u'#');
}

TEST_F(RegistryApi, EnumerationsFollowFoldedNamesAndEndWithNoMoreItems) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Order");
  // Created out of order, so a listing in order of creation would not pass.
  for (const char16_t* name : {u"beta", u"Äpfel", u"Alpha", u"gamma", u"Delta"}) {
    ASSERT_TRUE(RegKey::Create(key.get(), name));
    ASSERT_EQ(key.WriteDword(name, 0), ERROR_SUCCESS);
  }
  // Case does not count, so Alpha comes before beta. The order is by code point and not by
  // dictionary: ä is U+00E4 and follows every ASCII letter, which puts Äpfel after gamma.
  const std::vector<std::u16string> expected = {u"Alpha", u"beta", u"Delta", u"gamma", u"Äpfel"};
  EXPECT_EQ(SubkeysOf(key.get()), expected);
  EXPECT_EQ(ValueNamesOf(key.get()), expected);

  char16_t name[32];
  DWORD length = 32;
  // Five entries have the indexes 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(RegEnumKeyEx(key.get(), 5, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  length = 32;
  EXPECT_EQ(RegEnumValue(key.get(), 5, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Creating a key that exists opens it. The number named Alpha is a value of the parent, so this
  // key has neither subkeys nor values, and index 0 is already past the end.
  RegKey empty = RegKey::Create(key.get(), u"Alpha");
  length = 32;
  EXPECT_EQ(RegEnumKeyEx(empty.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  length = 32;
  EXPECT_EQ(RegEnumValue(empty.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryApi, DeleteKeyNeedsALeafAndDeleteTreeTakesEverything) {
  RegKey deep = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf");
  ASSERT_EQ(deep.WriteDword(u"Value", 1), ERROR_SUCCESS);
  RegKey sibling = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Sibling");
  ASSERT_EQ(sibling.WriteDword(u"Value", 2), ERROR_SUCCESS);

  // Tree still has Branch below it, so the delete is refused and the whole path stays. A key with
  // values but no subkeys, such as Leaf, can be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Tree"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"));
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"));
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Tree\\Branch\\Leaf"));
  // The path is matched without case, and Tree goes along with Branch and Leaf. The key beside it
  // keeps its value, as the check further down shows.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"software\\TREE"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Tree"));
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Tree"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(sibling.ReadDword(u"Value"), 2u);

  // Without a subkey, the tree below the key goes and the key stays.
  ASSERT_TRUE(RegKey::Create(sibling.get(), u"Child\\Grandchild"));
  EXPECT_EQ(RegDeleteTree(sibling.get(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Sibling"));
  EXPECT_EQ(SubkeysOf(sibling.get()), std::vector<std::u16string>{});
  // The key's own values are cleared too: it held Value = 2 before the call.
  EXPECT_EQ(ValueNamesOf(sibling.get()), std::vector<std::u16string>{});

  // A null subkey means the key of the handle itself. The root refuses to be deleted, while
  // Sibling, which has no subkeys left, goes.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(sibling.get(), nullptr), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Sibling"));
}

// A handle can outlive its key. Using it must neither bring the key back nor pass for a plain
// missing value: reads come back empty with the reason in error(), and the failed creation of a
// child leaves the path absent.
TEST_F(RegistryApi, HandleOfADeletedKeySaysSo) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Doomed");
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS);
  EXPECT_EQ(key.WriteDword(u"Late", 1), ERROR_KEY_DELETED);
  EXPECT_FALSE(key.ReadDword(u"Late"));
  EXPECT_EQ(key.error(), ERROR_KEY_DELETED);
  EXPECT_FALSE(RegKey::Create(key.get(), u"Child"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Doomed"));
}

TEST_F(RegistryApi, ClassesRootReadsUserFirstAndWritesToTheMachine) {
  // Spelled differently from the machine's key below, so the two sides can be merged only by
  // folded name.
  RegKey userShared = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Classes\\SHARED");
  ASSERT_EQ(userShared.WriteString(u"", u"user"), ERROR_SUCCESS);
  ASSERT_TRUE(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Classes\\UserOnly"));
  RegKey machineShared = RegKey::Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Shared");
  ASSERT_EQ(machineShared.WriteString(u"", u"machine"), ERROR_SUCCESS);
  ASSERT_EQ(machineShared.WriteDword(u"MachineOnly", 5), ERROR_SUCCESS);
  ASSERT_TRUE(RegKey::Create(HKEY_LOCAL_MACHINE, u"Software\\Classes\\MachineOnly"));

  RegKey merged = RegKey::Open(HKEY_CLASSES_ROOT, u"shared", KEY_ALL_ACCESS);
  ASSERT_TRUE(merged);
  // Both sides have a default value and the user's wins; a value that only the machine has shows
  // through.
  EXPECT_EQ(merged.ReadString(u""), u"user");
  EXPECT_EQ(merged.ReadDword(u"MachineOnly"), 5u);
  EXPECT_EQ(ValueNamesOf(merged.get()), (std::vector<std::u16string>{u"", u"MachineOnly"}));
  // The key present on both sides is listed once, in the user's spelling, and the merged list is
  // sorted as a whole.
  EXPECT_EQ(SubkeysOf(HKEY_CLASSES_ROOT), (std::vector<std::u16string>{u"MachineOnly", u"SHARED", u"UserOnly"}));

  // Writes and deletes go to the machine's side only.
  ASSERT_EQ(merged.WriteDword(u"Written", 1), ERROR_SUCCESS);
  EXPECT_EQ(machineShared.ReadDword(u"Written"), 1u);
  EXPECT_FALSE(userShared.ReadDword(u"Written"));
  ASSERT_TRUE(RegKey::Create(HKEY_CLASSES_ROOT, u"Fresh"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Fresh"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Classes\\Fresh"));
  // The delete succeeds because the machine has a default value, yet the merged view goes on
  // showing the user's. Code that deletes here cannot assume that the value is gone from view.
  EXPECT_EQ(merged.DeleteValue(u""), ERROR_SUCCESS);
  EXPECT_EQ(merged.ReadString(u""), u"user");
  EXPECT_FALSE(machineShared.ReadString(u""));

  // A key only the user has gets its machine side on the first write.
  RegKey userOnly = RegKey::Open(HKEY_CLASSES_ROOT, u"UserOnly", KEY_ALL_ACCESS);
  ASSERT_TRUE(userOnly);
  ASSERT_EQ(userOnly.WriteDword(u"Value", 3), ERROR_SUCCESS);
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\UserOnly").ReadDword(u"Value"), 3u);
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, u"UserOnly"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Classes\\UserOnly"));
  // Only the machine's copy was deleted, so the user's still makes the key visible. A second
  // delete finds nothing on the machine's side and reports not found, although the key can still
  // be opened.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"UserOnly"));
  EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, u"UserOnly"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, BadAndClosedHandlesAreRefused) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Handles", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  int local = 0;
  // Four kinds of bad handle: null, one already closed, the address of an unrelated variable, and
  // a number that no call returned. Each must be recognised without being followed as a pointer.
  const HKEY bad[] = {nullptr, key, reinterpret_cast<HKEY>(&local), reinterpret_cast<HKEY>(std::uintptr_t{0x80000005})};
  for (HKEY handle : bad) {
    DWORD size = 0;
    HKEY child = nullptr;
    char16_t name[8];
    DWORD length = 8;
    EXPECT_EQ(RegQueryValueEx(handle, nullptr, nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(handle, u"x", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(handle, u"x", 0, KEY_READ, &child), ERROR_INVALID_HANDLE);
    // A failed open leaves the result null, so a caller cannot mistake it for a usable handle.
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(RegEnumKeyEx(handle, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteTree(handle, u"x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
  }
  // Closing a predefined root is accepted, unlike closing an ordinary handle twice. The call after
  // it is refused because it has nowhere to put the new handle.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryApi, HandlesAllowOnlyTheRightsTheyWereOpenedWith) {
  ASSERT_EQ(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Rights\\Child").WriteDword(u"", 1), ERROR_SUCCESS);
  // Two handles on the same key with different rights: the rights belong to the handle and not to
  // the key.
  RegKey readOnly = RegKey::Open(HKEY_CURRENT_USER, u"Software\\Rights\\Child", KEY_READ);
  RegKey writeOnly = RegKey::Open(HKEY_CURRENT_USER, u"Software\\Rights\\Child", KEY_WRITE);
  ASSERT_TRUE(readOnly);
  ASSERT_TRUE(writeOnly);

  EXPECT_EQ(readOnly.ReadDword(u""), 1u);
  EXPECT_EQ(readOnly.WriteDword(u"", 2), ERROR_ACCESS_DENIED);
  EXPECT_EQ(readOnly.DeleteValue(u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegKey::Create(readOnly.get(), u"Sub").error(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(readOnly.SubkeyNames().empty());
  // An empty list can mean no subkeys or a failed read, and error() tells them apart. Here it is a
  // true empty list, as the creation of Sub was just denied.
  EXPECT_EQ(readOnly.error(), ERROR_SUCCESS);

  EXPECT_EQ(writeOnly.WriteDword(u"", 2), ERROR_SUCCESS);
  EXPECT_TRUE(RegKey::Create(writeOnly.get(), u"Sub"));
  EXPECT_FALSE(writeOnly.ReadDword(u""));
  EXPECT_EQ(writeOnly.error(), ERROR_ACCESS_DENIED);
  writeOnly.SubkeyNames();
  EXPECT_EQ(writeOnly.error(), ERROR_ACCESS_DENIED);
  // The reader sees what the other handle wrote after both were opened, so a handle is not a
  // snapshot of its key.
  EXPECT_EQ(readOnly.ReadDword(u""), 2u);
}

TEST_F(RegistryApi, MalformedPathsAreRefused) {
  // One character over the limit for a single name; 255 characters are accepted at the end of the
  // test.
  const std::u16string tooLong(256, u'k');
  for (const std::u16string& path : {std::u16string(u"\\Leading"), std::u16string(u"Double\\\\Slash"),
                                     std::u16string(u"Software\\") + tooLong}) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    // Opening gives the same error as creating, so a malformed path is not reported as a missing
    // key.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_INVALID_PARAMETER);
  }
  EXPECT_TRUE(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Trailing\\"));
  // One trailing backslash is allowed and adds no nameless subkey: the key is found without it.
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Trailing"));
  EXPECT_TRUE(RegKey::Create(HKEY_CURRENT_USER, std::u16string(u"Software\\") + std::u16string(255, u'k')));
}

TEST_F(RegistryApi, ReadingAMissingHiveFindsNothingAndCreatesNothing) {
  const std::string machineHive = profile_.Path("machine/registry.db");
  char16_t name[32];
  DWORD length = 32;
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software"));
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, u"Software").error(), ERROR_FILE_NOT_FOUND);
  // The root itself counts as an existing, empty key even without a hive file, so listing it ends
  // at once instead of failing.
  EXPECT_EQ(RegEnumKeyEx(HKEY_LOCAL_MACHINE, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegQueryValueEx(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegEnumKeyEx(HKEY_CLASSES_ROOT, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  // None of the reads above, the merged classes root included, may leave a file behind. The first
  // creation of a key makes it.
  EXPECT_FALSE(std::filesystem::exists(machineHive));

  ASSERT_TRUE(RegKey::Create(HKEY_LOCAL_MACHINE, u"Software"));
  EXPECT_TRUE(std::filesystem::exists(machineHive));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software"));
}

}  // namespace
