// The installed product enumerator over the machine hive's product
// registrations, and mivora products end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "registered_components.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"

namespace {

using zyvo::Bstr;
using zyvo::ComPtr;
using zyvo::RegKey;

// Checks the product enumerator, and the mivora products commands, against registrations kept in
// the machine hive as a code key, a version key below it and a folder value. Register writes such
// keys, Enumerate gets a list from a new enumerator object, and ReadAll drains that list into
// Product values for comparison. The mivora tests run a separate process, so it and the test share
// state through the hive. The last test runs without registered components and checks the error
// that mivora then prints.
struct Product {
  LONG code;
  std::string version, folder;
  bool operator==(const Product&) const = default;
};

// Lets gtest print products readably when a comparison fails; without it the output would be raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Product& p) {
  return out << p.code << " " << p.version << " " << p.folder;
}

class InstalledProducts : public zyvo::testing::RegisteredComponents {
 protected:
  // Writes a registration as a product installer does.
  static void Register(const std::u16string& code, const std::u16string& version, const char16_t* folder) {
    // The code is used as written, which lets tests register names such as "007" or "abc". Code 1
    // with version 9.3 ends in \1\9.3.
    RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string(kInstalledProductsKey) + u"\\" + code + u"\\" + version);
    ASSERT_TRUE(key);
    // A null folder still leaves the version key in place, just without its folder value.
    if (folder) {
      ASSERT_EQ(key.WriteString(kInstallDirValue, folder), ERROR_SUCCESS);
    }
  }

  ComPtr<IEnumInstalledProducts> Enumerate() {
    // Released when this function returns, so the list it gave out must work without its maker.
    const auto enumerator = Create<IInstalledProductEnumerator>(CLSID_InstalledProductEnumerator);
    ComPtr<IEnumInstalledProducts> products;
    EXPECT_EQ(enumerator->EnumProducts(products.GetAddressOf()), S_OK);
    EXPECT_TRUE(products);
    return products;
  }

  // Reset, then Next until it stops; the stopping result must be S_FALSE
  // with emptied out values.
  static std::vector<Product> ReadAll(IEnumInstalledProducts* products) {
    std::vector<Product> found;
    // Makes the helper repeatable: the same list can be read twice from its start.
    EXPECT_EQ(products->Reset(), S_OK);
    LONG code = -1;
    Bstr version, folder;
    HRESULT hr;
    while ((hr = products->Next(&code, version.Out(), folder.Out())) == S_OK) {
      found.push_back({code, version.Utf8(), folder.Utf8()});
      // Puts the marker back, so the 0 expected at the end must come from the stopping call and
      // not from a product whose code is 0.
      code = -1;
    }
    // The loop stops on anything but S_OK, so this tells the normal end from a failure.
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(version.Get(), nullptr);
    EXPECT_EQ(folder.Get(), nullptr);
    return found;
  }
};

TEST_F(InstalledProducts, NoRegistrationsGiveAnEmptyList) {
  // The temporary pointer lives until the whole expression ends, so the list stays valid while it
  // is read.
  EXPECT_EQ(ReadAll(Enumerate().Get()), std::vector<Product>{});
  // An existing but empty products key is the same.
  RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string_view(kInstalledProductsKey));
  EXPECT_EQ(ReadAll(Enumerate().Get()), std::vector<Product>{});
}

TEST_F(InstalledProducts, ProductsComeByCodeThenVersionAndOddEntriesAreSkipped) {
  // Registered out of order on purpose: the result must come from numeric sorting. As text, "10"
  // would come before "2" and "10.0" before "9.3".
  Register(u"2", u"1.0", u"/opt/two");
  Register(u"1", u"10.0", u"/opt/one-10");
  Register(u"1", u"9.3", u"/opt/one-9");
  Register(u"10", u"2.0", u"/opt/ten");
  Register(u"1", u"10.0.1", u"/opt/one-10-1");
  Register(u"1", u"8.0", nullptr);             // no InstallDir: not installed
  Register(u"abc", u"1.0", u"/opt/abc");       // not a code
  Register(u"3000000000", u"1.0", u"/opt/big");  // beyond a 32-bit code
  // Five of the eight registrations remain. 10.0.1 follows 10.0, as a longer version comes after
  // the shorter one it begins with.
  const std::vector<Product> expected = {{1, "9.3", "/opt/one-9"},    {1, "10.0", "/opt/one-10"},
                                         {1, "10.0.1", "/opt/one-10-1"}, {2, "1.0", "/opt/two"},
                                         {10, "2.0", "/opt/ten"}};
  const auto products = Enumerate();
  EXPECT_EQ(ReadAll(products.Get()), expected);
  // Reset starts again; a registration made meanwhile is seen by the next EnumProducts only.
  Register(u"4", u"1.0", u"/opt/four");
  EXPECT_EQ(ReadAll(products.Get()), expected);
  EXPECT_EQ(ReadAll(Enumerate().Get()).size(), expected.size() + 1);
}

TEST_F(InstalledProducts, NullOutPointersFail) {
  Register(u"1", u"1.0", u"/opt/one");
  const auto enumerator = Create<IInstalledProductEnumerator>(CLSID_InstalledProductEnumerator);
  EXPECT_EQ(enumerator->EnumProducts(nullptr), E_POINTER);
  const auto products = Enumerate();
  LONG code = 0;
  Bstr version;
  EXPECT_EQ(products->Next(&code, version.Out(), nullptr), E_POINTER);
  // ReadAll resets first, so this shows that the list still works after the refused call, not
  // where its position was.
  EXPECT_EQ(ReadAll(products.Get()).size(), 1u);
}

// ---------------------------------------------------------------- mivora products

zyvo::testing::ProgramResult Mivora(const std::vector<std::string>& words) {
  return zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), words);
}

TEST_F(InstalledProducts, MivoraAddsListsAndRemovesProducts) {
  // The space in the folder checks that it stays a single argument and comes back whole in the
  // listing.
  ASSERT_EQ(Mivora({"products", "add", "1", "10.0", "/opt/one 10"}).exitCode, 0);
  ASSERT_EQ(Mivora({"products", "add", "1", "9.3", "/opt/one-9"}).exitCode, 0);
  ASSERT_EQ(Mivora({"products", "add", "7", "1.0", "relative/folder"}).exitCode, 0);
  const auto listed = Mivora({"products", "list"});
  EXPECT_EQ(listed.exitCode, 0);
  // A relative folder is stored as an absolute one, based on the working directory that the
  // program shares with this test.
  const std::string relative = std::filesystem::current_path().string() + "/relative/folder";
  EXPECT_EQ(listed.output, "1\t9.3\t/opt/one-9\n1\t10.0\t/opt/one 10\n7\t1.0\t" + relative + "\n");
  // The registration is the one the enumerator documents.
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string(kInstalledProductsKey) + u"\\1\\9.3").ReadString(kInstallDirValue),
            u"/opt/one-9");

  EXPECT_EQ(Mivora({"products", "remove", "1", "9.3"}).exitCode, 0);
  EXPECT_EQ(Mivora({"products", "remove", "7", "1.0"}).exitCode, 0);
  // Removing the last version must also remove its code key; code 1 keeps its key because 10.0 is
  // still there.
  EXPECT_FALSE(RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string(kInstalledProductsKey) + u"\\7"));
  EXPECT_EQ(Mivora({"products", "list"}).output, "1\t10.0\t/opt/one 10\n");

  const auto missing = Mivora({"products", "remove", "1", "9.3"});
  // A well-formed request that finds nothing exits with 1; wrong usage exits with 2.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("not registered"), std::string::npos) << missing.output;
}

// A code key written by an installer may carry leading zeros; the list shows
// the number, and remove finds the key by that number whichever way it is written.
TEST_F(InstalledProducts, MivoraRemovesByTheCodesNumber) {
  struct Case {
    const char16_t* keyName;
    const char* codeGiven;
  };
  // Pairs a key name with and without leading zeros with arguments written both ways; all of them
  // mean the number 7.
  const Case cases[] = {{u"007", "007"}, {u"007", "7"}, {u"7", "007"}, {u"7", "0000000007"}};
  for (const Case& c : cases) {
    const std::string what = zyvo::Utf16ToUtf8(c.keyName) + " removed as " + c.codeGiven;
    // The profile lasts for the whole test, so each case clears the products first. On the first
    // pass there may be nothing to delete, and the result is not checked.
    RegDeleteTree(HKEY_LOCAL_MACHINE, kInstalledProductsKey);
    Register(c.keyName, u"1.0", u"/opt/seven");
    Register(c.keyName, u"2.0", u"/opt/seven-2");
    EXPECT_EQ(Mivora({"products", "list"}).output, "7\t1.0\t/opt/seven\n7\t2.0\t/opt/seven-2\n") << what;
    const auto removed = Mivora({"products", "remove", c.codeGiven, "1.0"});
    EXPECT_EQ(removed.exitCode, 0) << what << ": " << removed.output;
    EXPECT_EQ(removed.output, "removed 7 1.0\n") << what;
    EXPECT_EQ(Mivora({"products", "list"}).output, "7\t2.0\t/opt/seven-2\n") << what;
    EXPECT_EQ(Mivora({"products", "remove", c.codeGiven, "2.0"}).exitCode, 0) << what;
    // Looks under the name as registered, because 007 and 7 are different keys in the registry
    // even though they are the same code.
    EXPECT_FALSE(RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string(kInstalledProductsKey) + u"\\" + c.keyName)) << what;
  }
}

TEST_F(InstalledProducts, MivoraRefusesBadUsage) {
  // 2147483648 is one more than a 32-bit code can hold, and a backslash in a version would split
  // it into two nested keys.
  const std::vector<std::vector<std::string>> cases = {
      {"products"},
      {"products", "list", "extra"},
      {"products", "frobnicate"},
      {"products", "add", "1", "1.0"},
      {"products", "add", "-1", "1.0", "/opt"},
      {"products", "add", "2147483648", "1.0", "/opt"},
      {"products", "add", "x1", "1.0", "/opt"},
      {"products", "add", "1", "", "/opt"},
      {"products", "add", "1", "a\\b", "/opt"},
      {"products", "remove", "1"},
  };
  for (const auto& words : cases) {
    const auto result = Mivora(words);
    EXPECT_EQ(result.exitCode, 2) << words.back() << ": " << result.output;
  }
  // None of the refused add commands may have left a registration behind.
  EXPECT_EQ(Mivora({"products", "list"}).output, "");
}

TEST(InstalledProductsUnregistered, MivoraListSaysTheComponentIsMissing) {
  // A profile in which nothing was registered, so the enumerator class cannot be created.
  zyvo::testing::TempProfile profile;
  const auto result = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"products", "list"});
  EXPECT_EQ(result.exitCode, 1);
  // The message must name the command that puts this right.
  EXPECT_NE(result.output.find("mivora register"), std::string::npos) << result.output;
}

}  // namespace
