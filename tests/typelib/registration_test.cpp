// Registering and unregistering type libraries, machine-wide and for the user,
// read back from the hives of a throw-away profile.
#include <fstream>
#include <optional>
#include <set>

#include "MivoraFileHelper.h"
#include "fake_type_library.h"
#include "temp_profile.h"
#include "typelib/help_directory.h"
#include "typelib_test_support.h"
#include "zyvo/registry.h"

namespace zyvo::testing {
namespace {

// Registers type libraries, reads the keys back and unregisters them again. The parameterised
// tests run once for each entry of kScopes, which pairs a set of functions with the hive they
// write and the hive they must leave alone. A TempProfile has to exist before the first registry
// call; Classes then reads keys, or plants keys of other libraries, below the chosen hive. Two
// trees matter: TypeLib holds library, version, locale and platform, and Interface holds a key for
// each interface whose TypeLib subkey points back to a library and version.
constexpr char16_t kProxyStub[] = u"{00020424-0000-0000-C000-000000000046}";
constexpr char16_t kRegisteredPath[] = u"/opt/zyvo/lib/libMivoraFileHelper.so";  // need not exist

std::u16string Braced(REFGUID guid) {
  // A guid in braces has 32 digits, 4 hyphens and 2 braces, which is 38 characters, and the ending
  // zero makes 39.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

// Keys and values below a hive's Software\Classes (or below HKEY_CLASSES_ROOT).
class Classes {
 public:
  explicit Classes(HKEY hive) : hive_(hive) {}

  // A null name reads the key's default value. A missing key, a missing value, another type than
  // REG_SZ and a text too long for the buffer all give nullopt, which differs from an empty
  // string: an empty HELPDIR value must be there to pass.
  std::optional<std::u16string> Read(const std::u16string& path, const char16_t* name = nullptr) const {
    HKEY key = nullptr;
    if (RegOpenKeyEx(hive_, Full(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    char16_t data[512];
    DWORD type = REG_NONE, size = sizeof data;
    const LONG error = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    // Closed before the result is looked at, so that both returns below leave no key open.
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // The size comes back in bytes and includes the ending zero: "1.0" is stored as 8 bytes, and 8
    // / 2 - 1 gives 3 characters.
    return std::u16string(data, size / sizeof(char16_t) - 1);
  }

  // Needed beside Read because a key can exist without a default value, for which Read gives
  // nullopt.
  bool Exists(const std::u16string& path) const {
    HKEY key = nullptr;
    if (RegOpenKeyEx(hive_, Full(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  // A missing key gives an empty set, just as a key without subkeys does. Where the difference
  // matters, a test has to use Exists.
  std::set<std::u16string> Subkeys(const std::u16string& path) const {
    std::set<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyEx(hive_, Full(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD index = 0;; ++index) {
      char16_t name[256];
      // Goes in as the room in the buffer and comes back as the length of the name without its
      // zero, so it must be set again for each key; a short name would otherwise leave too little
      // room for the next.
      DWORD length = 256;
      if (RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace(name, length);
    }
    RegCloseKey(key);
    return names;
  }

  // Creates the missing keys along the path too, so one call can plant a deep key. A failed ASSERT
  // leaves this function only: the calling test goes on, marked as failed.
  void Write(const std::u16string& path, const std::u16string& data, const char16_t* name = nullptr) const {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(hive_, Full(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and counts the ending zero, which Read takes off again.
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

 private:
  std::u16string Full(const std::u16string& path) const {
    // HKEY_CLASSES_ROOT already shows the contents of Software\Classes, so the prefix would lead
    // to a key that is not there.
    return hive_ == HKEY_CLASSES_ROOT ? path : u"Software\\Classes\\" + path;
  }

  HKEY hive_;
};

// The interfaces of the project's type library, each with the name it is registered under.
const std::pair<const IID*, std::u16string> kProjectInterfaces[] = {
    {&IID_INuboSignOn, u"INuboSignOn"},
    {&IID_IDownloadCallback, u"IDownloadCallback"},
    {&IID_IUploadCallback, u"IUploadCallback"},
    {&IID_IPackageHelper, u"IPackageHelper"},
    {&IID_IWebMapHelper, u"IWebMapHelper"},
    {&IID_IMivoraCacheMgr, u"IMivoraCacheMgr"},
    {&IID_IConnectionTest, u"IConnectionTest"},
    {&IID_IKMLFileAssociation, u"IKMLFileAssociation"},
    {&IID_IStringList, u"IStringList"},
    {&IID_IObjectDictionary, u"IObjectDictionary"},
    {&IID_IMivoraUpdatePacket, u"IMivoraUpdatePacket"},
    {&IID_INubisGroupInfo, u"INubisGroupInfo"},
    {&IID_IMivoraUpdater, u"IMivoraUpdater"},
    {&IID_IDownloader, u"IDownloader"},
    {&IID_INubisUploader, u"INubisUploader"},
    {&IID_IDownloadDialog, u"IDownloadDialog"},
    {&IID_IUploadDialog, u"IUploadDialog"},
};

// The key above all versions of the library. Tests append "\1.0" for one version, and check this
// key to see whether anything of the library is left.
const std::u16string kProjectLibraryKey = u"TypeLib\\" + Braced(LIBID_MivoraFileHelperLib);

struct Scope {
  // Also the last part of each test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  HRESULT (*registerTypeLib)(ITypeLib*, LPCOLESTR, LPCOLESTR);
  HRESULT (*unregisterTypeLib)(REFGUID, WORD, WORD, LCID, SYSKIND);
  HKEY hive;       // where this scope's keys go
  HKEY otherHive;  // where they must not go
};

// Found by googletest through the argument's namespace; without it, messages would show a Scope as
// raw bytes.
void PrintTo(const Scope& scope, std::ostream* out) { *out << scope.name; }

const Scope kScopes[] = {
    {"Machine", RegisterTypeLib, UnRegisterTypeLib, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER},
    {"User", RegisterTypeLibForUser, UnRegisterTypeLibForUser, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE},
};

class TypeLibRegistration : public ::testing::TestWithParam<Scope> {
 protected:
  void SetUp() override {
    project_ = LoadTypeLibrary(ProjectTypeLibraryPath());
    ASSERT_TRUE(project_);
  }

  // The help directory is null, which is recorded as an empty HELPDIR value.
  HRESULT RegisterProject() { return GetParam().registerTypeLib(project_.Get(), kRegisteredPath, nullptr); }
  // The default is the locale that the project library itself reports, so without an argument this
  // undoes RegisterProject.
  HRESULT UnregisterProject(LCID lcid = LOCALE_NEUTRAL) {
    return GetParam().unregisterTypeLib(LIBID_MivoraFileHelperLib, 1, 0, lcid, SYS_WIN64);
  }

  // Declared first, so that it is made before the other members and removed after them, and is in
  // place before SetUp runs.
  TempProfile profile_;
  ComPtr<ITypeLib> project_;
  // GetParam can be used in an initializer because googletest sets the parameter before it
  // constructs the fixture.
  Classes classes_{GetParam().hive};
  Classes otherClasses_{GetParam().otherHive};
};

TEST_P(TypeLibRegistration, WritesTheVersionKeyOfTheLibrary) {
  ASSERT_EQ(RegisterProject(), S_OK);
  const std::u16string version = kProjectLibraryKey + u"\\1.0";
  EXPECT_EQ(classes_.Read(version), u"MivoraFileHelper 1.0 Type Library");
  EXPECT_EQ(classes_.Read(version + u"\\0\\linux64"), kRegisteredPath);
  EXPECT_EQ(classes_.Read(version + u"\\FLAGS"), u"0");
  EXPECT_EQ(classes_.Read(version + u"\\HELPDIR"), u"");
  EXPECT_EQ(classes_.Subkeys(version), (std::set<std::u16string>{u"0", u"FLAGS", u"HELPDIR"}));
  // The merged view must show the registration whichever of the two hives holds it.
  EXPECT_EQ(Classes(HKEY_CLASSES_ROOT).Read(version + u"\\0\\linux64"), kRegisteredPath);
  EXPECT_FALSE(otherClasses_.Exists(u"TypeLib"));
  EXPECT_FALSE(otherClasses_.Exists(u"Interface"));
}

TEST_P(TypeLibRegistration, WritesAnInterfaceKeyForEachPublicInterface) {
  ASSERT_EQ(RegisterProject(), S_OK);
  std::set<std::u16string> expected;
  for (const auto& [iid, name] : kProjectInterfaces) {
    const std::u16string key = u"Interface\\" + Braced(*iid);
    expected.insert(Braced(*iid));
    EXPECT_EQ(classes_.Read(key), name);
    EXPECT_EQ(classes_.Read(key + u"\\ProxyStubClsid"), kProxyStub) << Utf16ToUtf8(name);
    EXPECT_EQ(classes_.Read(key + u"\\ProxyStubClsid32"), kProxyStub) << Utf16ToUtf8(name);
    EXPECT_EQ(classes_.Read(key + u"\\TypeLib"), Braced(LIBID_MivoraFileHelperLib)) << Utf16ToUtf8(name);
    EXPECT_EQ(classes_.Read(key + u"\\TypeLib", u"Version"), u"1.0") << Utf16ToUtf8(name);
  }
  // The loop proves that each expected key is there; comparing the whole set also finds a key too
  // many.
  EXPECT_EQ(classes_.Subkeys(u"Interface"), expected) << "exactly the public interfaces";
}

TEST_P(TypeLibRegistration, WritesTheHelpDirectoryAndAVersionInHex) {
  ComPtr<ITypeLib> sample = LoadTypeLibrary(SampleTypeLibraryPath());
  ASSERT_TRUE(sample);
  std::u16string helpDir;
  ASSERT_EQ(TypeLibHelpDirectory(sample.Get(), &helpDir), S_OK);
  const std::u16string path = Utf8ToUtf16(SampleTypeLibraryPath());
  ASSERT_EQ(GetParam().registerTypeLib(sample.Get(), path.c_str(), helpDir.c_str()), S_OK);

  // Both version numbers are written in hexadecimal without a prefix: major 10 becomes "a" and
  // minor 2 stays "2". Unregistering below takes the plain numbers 10 and 2 and has to find the
  // same key.
  const std::u16string version = u"TypeLib\\{51800ADD-CC62-45F4-B452-FB1C02F5B10A}\\a.2";
  EXPECT_EQ(classes_.Read(version), u"Sample Shapes Library");
  EXPECT_EQ(classes_.Read(version + u"\\0\\linux64"), path);
  EXPECT_EQ(classes_.Read(version + u"\\HELPDIR"), u"/usr/share/help/sample");
  const std::u16string outline = u"Interface\\{27A88AFC-14B1-4555-9B0C-5C58BF1F6366}";
  EXPECT_EQ(classes_.Read(outline), u"ISampleOutline") << "an interface without a help string has its name";
  EXPECT_EQ(classes_.Read(outline + u"\\TypeLib", u"Version"), u"a.2");

  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(sample->GetLibAttr(&attributes), S_OK);
  // Copied, because the attributes are given back on the next line and the id is needed after
  // that.
  const GUID sampleId = attributes->guid;
  sample->ReleaseTLibAttr(attributes);
  ASSERT_EQ(GetParam().unregisterTypeLib(sampleId, 10, 2, LOCALE_NEUTRAL, SYS_WIN64), S_OK);
  // No version is left, so the library's own key has to go as well.
  EXPECT_TRUE(classes_.Subkeys(u"TypeLib").empty());
  EXPECT_TRUE(classes_.Subkeys(u"Interface").empty());
}

TEST_P(TypeLibRegistration, NamesALibraryWithoutHelpStringByItsName) {
  FakeTypeLibrary fake;
  ASSERT_EQ(GetParam().registerTypeLib(&fake, u"/opt/fake.so", nullptr), S_OK);
  // The fake's help string is null by default, so the name takes its place. The "3.1" comes from
  // the version in its attributes.
  EXPECT_EQ(classes_.Read(u"TypeLib\\" + Braced(FakeTypeLibrary::kLibraryId) + u"\\3.1"), u"FakeLib");
}

TEST_P(TypeLibRegistration, UnregisteringRemovesTheLibraryAndItsInterfacesOnly) {
  // An interface and a library that belong to someone else, planted first to show that they
  // survive.
  const std::u16string otherInterface = u"Interface\\{6B1D1A4E-2C9F-4C33-8E57-0F3F3D4B7A11}";
  const std::u16string otherLibrary = u"TypeLib\\{0C5A0E35-9D0C-4B8C-A3C4-73A2A1C1F2B9}\\1.0";
  classes_.Write(otherInterface, u"IOther");
  classes_.Write(otherInterface + u"\\TypeLib", u"{0C5A0E35-9D0C-4B8C-A3C4-73A2A1C1F2B9}");
  classes_.Write(otherInterface + u"\\TypeLib", u"1.0", u"Version");
  classes_.Write(otherLibrary + u"\\0\\linux64", u"/opt/other.so");
  ASSERT_EQ(RegisterProject(), S_OK);

  // The registered file does not exist: unregistration works from the registry alone.
  ASSERT_EQ(UnregisterProject(), S_OK);
  EXPECT_FALSE(classes_.Exists(kProjectLibraryKey));
  // The exact set shows both that all the project's interfaces are gone and that the planted one
  // is still there.
  EXPECT_EQ(classes_.Subkeys(u"Interface"), std::set<std::u16string>{u"{6B1D1A4E-2C9F-4C33-8E57-0F3F3D4B7A11}"});
  EXPECT_EQ(classes_.Read(otherLibrary + u"\\0\\linux64"), u"/opt/other.so");
}

TEST_P(TypeLibRegistration, UnregisteringWhatIsNotRegisteredSucceeds) {
  EXPECT_EQ(UnregisterProject(), S_OK) << "nothing registered at all";
  // Looking for something to remove must not create the key.
  EXPECT_FALSE(classes_.Exists(u"TypeLib"));
  ASSERT_EQ(RegisterProject(), S_OK);
  ASSERT_EQ(UnregisterProject(), S_OK);
  EXPECT_EQ(UnregisterProject(), S_OK) << "unregistered twice";
  // A platform other than SYS_WIN64 is an argument error, not a library that happens to be
  // unregistered.
  EXPECT_EQ(GetParam().unregisterTypeLib(LIBID_MivoraFileHelperLib, 1, 0, LOCALE_NEUTRAL, static_cast<SYSKIND>(1)),
            E_INVALIDARG);
}

TEST_P(TypeLibRegistration, KeepsAVersionWhileAnotherLocaleIsRegistered) {
  ASSERT_EQ(RegisterProject(), S_OK);
  const std::u16string version = kProjectLibraryKey + u"\\1.0";
  // A locale's key is its number in hexadecimal, so 0x409 is "409". This gives version 1.0 a
  // second locale beside the neutral "0".
  classes_.Write(version + u"\\409\\linux64", u"/opt/zyvo/lib/en/libMivoraFileHelper.so");

  ASSERT_EQ(UnregisterProject(), S_OK);
  // Only the neutral locale's key goes; FLAGS and HELPDIR belong to the version and stay while a
  // locale is left.
  EXPECT_EQ(classes_.Subkeys(version), (std::set<std::u16string>{u"409", u"FLAGS", u"HELPDIR"}));
  EXPECT_EQ(classes_.Subkeys(u"Interface").size(), std::size(kProjectInterfaces)) << "the version is still in use";

  // With the last locale gone, the version, the library's key and the interface keys go too.
  ASSERT_EQ(UnregisterProject(0x409), S_OK);
  EXPECT_FALSE(classes_.Exists(kProjectLibraryKey));
  EXPECT_TRUE(classes_.Subkeys(u"Interface").empty());
}

TEST_P(TypeLibRegistration, KeepsTheLibraryKeyWhileAnotherVersionIsRegistered) {
  ASSERT_EQ(RegisterProject(), S_OK);
  classes_.Write(kProjectLibraryKey + u"\\2.0\\0\\linux64", u"/opt/zyvo/lib/libMivoraFileHelper.so.2");
  const std::u16string newInterface = u"{0A3E55C1-63B2-4F0E-9C6D-2B8E7F1D4C90}";
  // This interface names the same library but version 2.0. Matching by the library's id alone
  // would delete it along with those of 1.0.
  classes_.Write(u"Interface\\" + newInterface + u"\\TypeLib", Braced(LIBID_MivoraFileHelperLib));
  classes_.Write(u"Interface\\" + newInterface + u"\\TypeLib", u"2.0", u"Version");

  ASSERT_EQ(UnregisterProject(), S_OK);
  EXPECT_EQ(classes_.Subkeys(kProjectLibraryKey), std::set<std::u16string>{u"2.0"});
  EXPECT_EQ(classes_.Subkeys(u"Interface"), std::set<std::u16string>{newInterface})
      << "only the interfaces of version 1.0 go";
}

TEST_P(TypeLibRegistration, RefusesMissingArguments) {
  EXPECT_EQ(GetParam().registerTypeLib(nullptr, kRegisteredPath, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetParam().registerTypeLib(project_.Get(), nullptr, nullptr), E_INVALIDARG);
  // The arguments have to be checked before the first key is made.
  EXPECT_FALSE(classes_.Exists(u"TypeLib"));
}

TEST_P(TypeLibRegistration, PassesOnTheLibrarysOwnFailureWithoutWriting) {
  FakeTypeLibrary fake;
  fake.documentationResult = E_OUTOFMEMORY;
  EXPECT_EQ(GetParam().registerTypeLib(&fake, u"/opt/fake.so", nullptr), E_OUTOFMEMORY);
  // The library's texts must be read before anything is written, or a failure would leave a
  // half-registered library behind.
  EXPECT_FALSE(classes_.Exists(u"TypeLib"));
}

TEST_P(TypeLibRegistration, ReportsAnUnusableHiveAsAPlainErrorCode) {
  // Both hives' folders lie below a plain file, so neither can be created.
  const std::string file = profile_.Path("blocker");
  std::ofstream(file) << "x";
  profile_.Set("ZYVO_MACHINE_ROOT", file + "/machine");
  profile_.Set("XDG_CONFIG_HOME", file + "/config");
  const HRESULT hr = RegisterProject();
  EXPECT_TRUE(FAILED(hr));
  // A plain error code sits in the low 16 bits below 0x8007, so code 5 would give 0x80070005. The
  // mask drops the code, since the test accepts any error of that form.
  EXPECT_EQ(static_cast<std::uint32_t>(hr) & 0xFFFF0000u, 0x80070000u) << std::hex << hr;
}

INSTANTIATE_TEST_SUITE_P(Scopes, TypeLibRegistration, ::testing::ValuesIn(kScopes),
                         [](const ::testing::TestParamInfo<Scope>& info) { return info.param.name; });

TEST(TypeLibRegistrationScopes, UnregisteringMachineWideLeavesTheUsersRegistration) {
  TempProfile profile;
  ComPtr<ITypeLib> project = LoadTypeLibrary(ProjectTypeLibraryPath());
  ASSERT_TRUE(project);
  ASSERT_EQ(RegisterTypeLib(project.Get(), kRegisteredPath, nullptr), S_OK);
  // A path different from the machine-wide one, so that the read further down shows which
  // registration is left.
  ASSERT_EQ(RegisterTypeLibForUser(project.Get(), u"/home/user/lib/libMivoraFileHelper.so", nullptr), S_OK);

  ASSERT_EQ(UnRegisterTypeLib(LIBID_MivoraFileHelperLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64), S_OK);
  const Classes machine(HKEY_LOCAL_MACHINE), user(HKEY_CURRENT_USER);
  EXPECT_FALSE(machine.Exists(kProjectLibraryKey));
  EXPECT_TRUE(machine.Subkeys(u"Interface").empty());
  EXPECT_EQ(user.Read(kProjectLibraryKey + u"\\1.0\\0\\linux64"), u"/home/user/lib/libMivoraFileHelper.so");
  EXPECT_EQ(user.Subkeys(u"Interface").size(), std::size(kProjectInterfaces));

  // The user's registration must still be complete enough to be removed by itself.
  ASSERT_EQ(UnRegisterTypeLibForUser(LIBID_MivoraFileHelperLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64), S_OK);
  EXPECT_FALSE(user.Exists(kProjectLibraryKey));
  EXPECT_TRUE(user.Subkeys(u"Interface").empty());
}

}  // namespace
}  // namespace zyvo::testing
