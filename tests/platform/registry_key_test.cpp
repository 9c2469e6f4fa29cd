// The RegKey wrapper and textual key paths.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "registry/reg_key.h"
#include "registry/reg_path.h"
#include "temp_profile.h"

namespace {

using zyvo::RegKey;
using zyvo::RegValue;

// GoogleTest builds a new fixture for each test, so each starts with a profile of its own, and
// tests can use the same key names without meeting each other's values.
class RegistryKey : public ::testing::Test {
 protected:
  zyvo::testing::TempProfile profile_;
};

// Each typed write is read back by its typed read, with values picked to show up losses on the
// way: a high bit, a zero byte, a letter outside ASCII.
TEST_F(RegistryKey, TypedValuesRoundTrip) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, "Software\\Wrapper");
  ASSERT_TRUE(key) << key.error();
  ASSERT_EQ(key.WriteString(u"Text", u"wörds"), ERROR_SUCCESS);
  // The variable must come back as written; reading does not expand it.
  ASSERT_EQ(key.WriteString(u"Path", u"$HOME/x", REG_EXPAND_SZ), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(u"Small", 0xDEADBEEF), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteQword(u"Big", 0x0123456789ABCDEFull), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteBinary(u"Bytes", {0, 1, 254, 255}), ERROR_SUCCESS);

  // Written as "Text": value names are found without regard to case.
  EXPECT_EQ(key.ReadString(u"text"), u"wörds");
  EXPECT_EQ(key.ReadString(u"Path"), u"$HOME/x");
  EXPECT_EQ(key.ReadDword(u"Small"), 0xDEADBEEFu);
  EXPECT_EQ(key.ReadQword(u"Big"), 0x0123456789ABCDEFull);
  EXPECT_EQ(key.ReadBinary(u"Bytes"), (std::vector<BYTE>{0, 1, 254, 255}));
  const std::optional<RegValue> raw = key.Read(u"Text");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, REG_SZ);
  // Five UTF-16 units and the null make 6 × 2 = 12 bytes. ReadString above gives the text without
  // that null.
  EXPECT_EQ(raw->data.size(), 6 * sizeof(char16_t));  // with the terminating null
  EXPECT_EQ(key.error(), ERROR_SUCCESS);
}

TEST_F(RegistryKey, TypedReadsRefuseOtherTypesAndMissingValues) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Wrapper");
  ASSERT_EQ(key.WriteString(u"Text", u"7"), ERROR_SUCCESS);
  // The raw Write takes the type and bytes as given, so it can store a REG_DWORD of the wrong
  // size, which the typed read must then refuse.
  ASSERT_EQ(key.Write(u"ShortNumber", REG_DWORD, {1, 2, 3}), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(u"Number", 7), ERROR_SUCCESS);

  struct Case {
    const char* what;
    std::function<bool()> read;  // true when the read gave a value
    LONG error;
  };
  // The last row turns its answer round, so that the shared EXPECT_FALSE holds when the value is
  // read. Coming after a failure, it also shows that a successful read clears the earlier error.
  const Case cases[] = {
      {"dword from a string", [&] { return key.ReadDword(u"Text").has_value(); }, ERROR_UNSUPPORTED_TYPE},
      {"dword of three bytes", [&] { return key.ReadDword(u"ShortNumber").has_value(); }, ERROR_UNSUPPORTED_TYPE},
      {"qword from a dword", [&] { return key.ReadQword(u"Number").has_value(); }, ERROR_UNSUPPORTED_TYPE},
      {"string from a dword", [&] { return key.ReadString(u"Number").has_value(); }, ERROR_UNSUPPORTED_TYPE},
      {"binary from a string", [&] { return key.ReadBinary(u"Text").has_value(); }, ERROR_UNSUPPORTED_TYPE},
      {"missing value", [&] { return key.ReadString(u"Nothing").has_value(); }, ERROR_FILE_NOT_FOUND},
      {"matching type", [&] { return !key.ReadDword(u"Number").has_value(); }, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.read()) << c.what;
    // The error belongs to the latest call on the key, so it is checked right after the read.
    EXPECT_EQ(key.error(), c.error) << c.what;
  }
}

// One long name and one large value stand beside small ones, so the enumeration has to cope with
// both sizes in one pass.
TEST_F(RegistryKey, EnumerationsGrowTheirBuffers) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Big");
  const std::u16string longName(300, u'n');
  const std::vector<BYTE> bigData(100000, 0xAB);
  ASSERT_EQ(key.WriteBinary(longName, bigData), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(u"a", 1), ERROR_SUCCESS);
  // The longest name Windows allows for a single key is 255 characters.
  const std::u16string longKey(255, u'K');
  ASSERT_TRUE(RegKey::Create(key.get(), longKey));
  ASSERT_TRUE(RegKey::Create(key.get(), u"Short"));

  const std::vector<RegValue> values = key.Values();
  // Running out of entries is how an enumeration ends and must not be left behind as an error.
  EXPECT_EQ(key.error(), ERROR_SUCCESS);
  ASSERT_EQ(values.size(), 2u);
  // "a" was written second but comes first: the expected order is by name, not by time of writing.
  EXPECT_EQ(values[0].name, u"a");
  EXPECT_EQ(values[0].type, REG_DWORD);
  EXPECT_EQ(values[1].name, longName);
  EXPECT_EQ(values[1].data, bigData);
  EXPECT_EQ(key.SubkeyNames(), (std::vector<std::u16string>{longKey, u"Short"}));
  EXPECT_EQ(key.error(), ERROR_SUCCESS);
}

TEST_F(RegistryKey, OpenTakesUtf8OrUtf16AndOwnsItsHandle) {
  // The temporary key is gone at the end of this statement, so the reads below go through a new
  // handle.
  ASSERT_EQ(RegKey::Create(HKEY_CURRENT_USER, "Software\\Ünïcode").WriteDword(u"v", 1), ERROR_SUCCESS);
  // Case is ignored beyond ASCII too: "ü" and "ï" must match their capitals.
  RegKey fromUtf8 = RegKey::Open(HKEY_CURRENT_USER, "software\\ÜNÏCODE");
  ASSERT_TRUE(fromUtf8);
  EXPECT_EQ(fromUtf8.ReadDword(u"v"), 1u);
  const RegKey missing = RegKey::Open(HKEY_CURRENT_USER, u"Software\\Missing");
  EXPECT_FALSE(missing);
  // A key that did not open is empty but still carries the reason.
  EXPECT_EQ(missing.error(), ERROR_FILE_NOT_FOUND);

  const HKEY handle = fromUtf8.get();
  RegKey moved = std::move(fromUtf8);
  EXPECT_FALSE(fromUtf8);  // NOLINT(bugprone-use-after-move): a moved-from key is empty
  // Moving hands over the same handle and does not open the key a second time.
  EXPECT_EQ(moved.get(), handle);
  moved = RegKey();
  EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);  // closed by the assignment
}

TEST_F(RegistryKey, Utf8PathsThatAreNotUtf8AreRefused) {
  // Each would become U+FFFD and meet every other such name.
  const char* const malformed[] = {
      "\xFF",              // never in UTF-8
      "a\xC3",             // cut short
      "\xC0\x80",          // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
  };
  for (const char* name : malformed) {
    // The bad part comes last, behind two good ones, so a check made part by part would already
    // have created "Bad".
    const std::string path = std::string("Software\\Bad\\") + name;
    EXPECT_EQ(RegKey::Create(HKEY_CURRENT_USER, path).error(), ERROR_INVALID_PARAMETER) << path;
    EXPECT_EQ(RegKey::Open(HKEY_CURRENT_USER, path).error(), ERROR_INVALID_PARAMETER) << path;
  }
  // The parent is missing as well, so the whole path was checked before anything was created. This
  // has to come before the next step, which does create it.
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, u"Software\\Bad"));
  // A replacement character that is really there is a name like any other.
  EXPECT_TRUE(RegKey::Create(HKEY_CURRENT_USER, "Software\\Bad\\\xEF\xBF\xBD"));
  // EF BF BD is U+FFFD in UTF-8, so both spellings must lead to the same key.
  EXPECT_TRUE(RegKey::Open(HKEY_CURRENT_USER, u"Software\\Bad\\\uFFFD"));
}

TEST(RegistryPath, RootsInShortAndLongFormsAnyCase) {
  struct Case {
    const char* text;
    HKEY root;
    const char* subKey;
  };
  // A root alone, with or without a closing backslash, gives an empty subkey. The case of the root
  // does not matter, while the subkey keeps its own.
  const Case cases[] = {
      {"HKCU\\Software\\Test", HKEY_CURRENT_USER, "Software\\Test"},
      {"hkcu\\Software", HKEY_CURRENT_USER, "Software"},
      {"HKEY_CURRENT_USER\\A\\B", HKEY_CURRENT_USER, "A\\B"},
      {"HKLM\\Software\\Zyvo", HKEY_LOCAL_MACHINE, "Software\\Zyvo"},
      {"Hkey_Local_Machine\\x", HKEY_LOCAL_MACHINE, "x"},
      {"HKCR\\CLSID\\{0}", HKEY_CLASSES_ROOT, "CLSID\\{0}"},
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, ""},
      {"HKCR\\", HKEY_CLASSES_ROOT, ""},
      {"HKCU\\Ünïcode", HKEY_CURRENT_USER, "Ünïcode"},
  };
  for (const Case& c : cases) {
    const auto path = zyvo::ParseRegistryPath(c.text);
    // Must be an ASSERT, since the lines below look into the optional.
    ASSERT_TRUE(path) << c.text;
    EXPECT_EQ(path->root, c.root) << c.text;
    EXPECT_EQ(path->subKey, c.subKey) << c.text;
  }
}

TEST(RegistryPath, OtherRootsAreRefused) {
  // The root name has to match in full up to the backslash: neither a longer word such as HKCUX
  // nor the shortened HKEY_CURRENT will do, and a slash does not separate.
  for (const char* text : {"", "\\Software", "HKU\\x", "HKCUX\\Software", "Software\\Test", "HKCU/Software",
                           "HKEY_CURRENT\\x"}) {
    EXPECT_FALSE(zyvo::ParseRegistryPath(text)) << text;
  }
}

}  // namespace
