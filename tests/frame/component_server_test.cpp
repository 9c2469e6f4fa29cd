// The component library as a host sees it: its entry points, the class
// factories and the module lock, and the registration entries it writes and
// removes. The library is the build's real file, loaded with dlopen or found
// through its registration.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MivoraFileHelperAdmin.h"
#include "build_paths.h"
#include "child_process.h"
#include "registry/reg_key.h"
#include "registry/write_faults.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "temp_profile.h"

namespace {

using zyvo::ComPtr;
using zyvo::RegKey;
using zyvo::testing::RunInChild;
using zyvo::testing::TempProfile;

std::string LibraryPath() { return zyvo::testing::BuildLibrary("libMivoraFileHelper.so"); }

// The buffer holds the 38 characters of a braced GUID (32 digits, 4 hyphens, 2 braces) and the
// closing null, so 39 is the least that StringFromGUID2 can fill.
std::u16string Braced(REFGUID guid) {
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

// The library's entry points, from the build's library file.
class Library {
 public:
  // RTLD_NOW resolves the functions at load time, so an unresolved one shows here and not at a
  // later call. The check is an EXPECT because gtest's ASSERT returns, which a constructor does
  // not allow.
  Library() : handle_(dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(handle_, nullptr) << dlerror();
    // The lookups stand in the body because Entry reads handle_, which the initializer list has
    // set by then.
    getClassObject = Entry<LPFNGETCLASSOBJECT>("DllGetClassObject");
    canUnloadNow = Entry<LPFNCANUNLOADNOW>("DllCanUnloadNow");
    registerServer = Entry<HRESULT (*)()>("DllRegisterServer");
    unregisterServer = Entry<HRESULT (*)()>("DllUnregisterServer");
    install = Entry<HRESULT (*)(BOOL, LPCWSTR)>("DllInstall");
  }
  // Factories and objects run code from this library, so every pointer to one must be released
  // before the handle is closed. Test bodies meet this with local pointers, which go before the
  // fixture's members.
  ~Library() {
    if (handle_) dlclose(handle_);
  }

  // The caller owns the returned reference, and while it is held canUnloadNow answers S_FALSE.
  ComPtr<IClassFactory> Factory(REFCLSID clsid) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf()), S_OK);
    return factory;
  }

  LPFNGETCLASSOBJECT getClassObject = nullptr;
  LPFNCANUNLOADNOW canUnloadNow = nullptr;
  HRESULT (*registerServer)() = nullptr;
  HRESULT (*unregisterServer)() = nullptr;
  HRESULT (*install)(BOOL, LPCWSTR) = nullptr;

 private:
  template <class F>
  F Entry(const char* name) {
    // Without a handle dlsym is not called: on Linux a null handle means RTLD_DEFAULT and would
    // search the whole process for the name.
    return handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
  }
  void* handle_;
};

// Each class of the table with the interfaces it answers besides IUnknown.
struct ClassExpectation {
  const char16_t* name;
  const CLSID& clsid;
  std::vector<const IID*> interfaces;
};

// The table drives both the interface test and the registration test. A name here is also part of
// the expected ProgIDs and descriptions, so it must match the registered spelling exactly.
const std::vector<ClassExpectation>& Classes() {
  static const std::vector<ClassExpectation> classes = {
      {u"NubisGroupInfo", CLSID_NubisGroupInfo, {&IID_INubisGroupInfo}},
      {u"NubisUploader", CLSID_NubisUploader, {&IID_INubisUploader}},
      {u"NuboSignOn", CLSID_NuboSignOn, {&IID_INuboSignOn, &IID_INuboSignOnAdmin, &IID_INuboMSVEAdmin}},
      {u"MivoraCacheMgr", CLSID_MivoraCacheMgr, {&IID_IMivoraCacheMgr}},
      {u"MivoraUpdatePacket", CLSID_MivoraUpdatePacket, {&IID_IMivoraUpdatePacket}},
      {u"MivoraUpdater", CLSID_MivoraUpdater, {&IID_IMivoraUpdater}},
      {u"ConnectionTest", CLSID_ConnectionTest, {&IID_IConnectionTest}},
      {u"DownloadDialog", CLSID_DownloadDialog, {&IID_IDownloadDialog, &IID_IDownloadCallback}},
      {u"Downloader", CLSID_Downloader, {&IID_IDownloader}},
      {u"KMLFileAssociation", CLSID_KMLFileAssociation, {&IID_IKMLFileAssociation}},
      {u"ObjectDictionary", CLSID_ObjectDictionary, {&IID_IObjectDictionary}},
      {u"PackageHelper", CLSID_PackageHelper, {&IID_IPackageHelper, &IID_IPackageHelperAdmin}},
      {u"StringList", CLSID_StringList, {&IID_IStringList}},
      {u"UploadDialog", CLSID_UploadDialog, {&IID_IUploadDialog, &IID_IUploadCallback}},
      {u"WebMapHelper", CLSID_WebMapHelper, {&IID_IWebMapHelper}},
  };
  return classes;
}

// The list has 22 entries: the 20 interfaces that Classes() assigns, each to one class, and
// IDispatch and IClassFactory, which no class lists and so each must refuse. A new interface has
// to be added here too, or no class is asked for it.
const std::vector<const IID*>& EveryInterface() {
  static const std::vector<const IID*> all = {
      &IID_INuboSignOn, &IID_IDownloadCallback, &IID_IUploadCallback, &IID_IPackageHelper,
      &IID_IWebMapHelper, &IID_IMivoraCacheMgr, &IID_IConnectionTest, &IID_IKMLFileAssociation,
      &IID_IStringList, &IID_IObjectDictionary, &IID_IMivoraUpdatePacket, &IID_INubisGroupInfo,
      &IID_IMivoraUpdater, &IID_IDownloader, &IID_INubisUploader, &IID_IDownloadDialog,
      &IID_IUploadDialog, &IID_INuboSignOnAdmin, &IID_INuboMSVEAdmin, &IID_IPackageHelperAdmin,
      &IID_IDispatch, &IID_IClassFactory};
  return all;
}

// A key that does not open gives nullopt, which equals no text, so a missing entry fails the
// comparisons in the registration test.
std::optional<std::u16string> DefaultValue(HKEY root, const std::u16string& path) {
  RegKey key = RegKey::Open(root, path);
  if (!key) return std::nullopt;
  return key.ReadString(u"");
}

// Every key path below base, relative to it.
void CollectKeys(HKEY root, const std::u16string& base, std::set<std::u16string>& out,
                 const std::u16string& relative = u"") {
  RegKey key = RegKey::Open(root, relative.empty() ? base : base + u"\\" + relative);
  // A base that does not exist leaves the set as it was, which callers see as nothing registered.
  if (!key) return;
  for (const std::u16string& name : key.SubkeyNames()) {
    const std::u16string child = relative.empty() ? name : relative + u"\\" + name;
    // The parent goes in before its children. A key CLSID holding {A} thus gives two entries,
    // "CLSID" and "CLSID\{A}", and leftovers below a root can be told from the root itself.
    out.insert(child);
    CollectKeys(root, base, out, child);
  }
}

// Members are built in order and destroyed in reverse, so the profile is in place before the
// library is loaded and outlasts it.
class ComponentServer : public ::testing::Test {
 protected:
  TempProfile profile;
  Library library;
};

// ---------------------------------------------------------------- factories and locks

TEST_F(ComponentServer, SameClassGivesTheSameFactory) {
  // Both factories stay held during the comparisons. Otherwise a freed address could be handed out
  // again and make two different factories look the same.
  ComPtr<IClassFactory> first = library.Factory(CLSID_StringList);
  ComPtr<IClassFactory> second = library.Factory(CLSID_StringList);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_NE(first.Get(), library.Factory(CLSID_ObjectDictionary).Get());
}

TEST_F(ComponentServer, UnknownClassAndNullOutPointer) {
  // A non-null start value shows that the failing call itself clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  // An interface identifier stands in as a class identifier that the library does not have.
  EXPECT_EQ(library.getClassObject(IID_IStringList, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(library.getClassObject(CLSID_StringList, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(library.getClassObject(CLSID_StringList, IID_IStringList, &out), E_NOINTERFACE);
}

TEST_F(ComponentServer, LiveObjectsHeldFactoriesAndServerLocksKeepTheLibrary) {
  // The later S_FALSE answers mean something only if nothing holds the library at the start, hence
  // the ASSERT.
  ASSERT_EQ(library.canUnloadNow(), S_OK);
  {
    ComPtr<IClassFactory> factory = library.Factory(CLSID_StringList);
    EXPECT_EQ(library.canUnloadNow(), S_FALSE) << "a held factory";
    ComPtr<IStringList> list;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IStringList, list.ReleaseAndGetVoidAddressOf()), S_OK);
    // With the factory gone, only the list object is left to keep the library, so the next check
    // tests the object's own count.
    factory.Reset();
    EXPECT_EQ(library.canUnloadNow(), S_FALSE) << "a live object";
  }
  EXPECT_EQ(library.canUnloadNow(), S_OK) << "after the last release";
  {
    // The factory pointer is released at the end of this block, so the S_FALSE that follows can
    // come only from the server lock.
    ComPtr<IClassFactory> factory = library.Factory(CLSID_NuboSignOn);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  }
  EXPECT_EQ(library.canUnloadNow(), S_FALSE) << "a server lock";
  // The lock is taken back through a newly fetched factory, which shows that the lock count does
  // not depend on holding the first pointer.
  library.Factory(CLSID_NuboSignOn)->LockServer(FALSE);
  EXPECT_EQ(library.canUnloadNow(), S_OK);
}

// An outer object that counts the calls its inner object hands on to it.
struct CountingOuter final : IUnknown {
  // The count starts at one for the test's own hold. The object lives on the stack, so Release
  // only counts down and never deletes.
  ULONG references = 1;
  int queries = 0;
  HRESULT QueryInterface(REFIID, void** ppv) override {
    ++queries;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
};

TEST_F(ComponentServer, AggregationOnlyThroughIUnknownAndDelegatesToTheOuterObject) {
  CountingOuter outer;
  ComPtr<IClassFactory> factory = library.Factory(CLSID_StringList);
  void* out = reinterpret_cast<void*>(1);
  // With an outer object, a first request for anything but IUnknown must be refused and the out
  // pointer cleared.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IStringList, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);

  // This is the inner object's own IUnknown, which does not delegate: it keeps the inner object
  // alive, and querying it leaves outer.queries at 0.
  ComPtr<IUnknown> inner;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.ReleaseAndGetVoidAddressOf()), S_OK);
  IStringList* list = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_IStringList, reinterpret_cast<void**>(&list)), S_OK);
  // The count goes from 1 to 2, since the reference handed out with the list interface is taken on
  // the outer object.
  EXPECT_EQ(outer.references, 2u) << "the interface's reference belongs to the outer object";
  void* viaInterface = nullptr;
  list->QueryInterface(IID_INubisGroupInfo, &viaInterface);
  EXPECT_EQ(outer.queries, 1) << "queries on an aggregated interface go to the outer object";
  list->Add(zyvo::Bstr(u"kept").Get());
  // Release brings the outer count from 2 back to 1. It must come before inner.Reset(), which
  // destroys the object that list points into.
  list->Release();
  EXPECT_EQ(outer.references, 1u);
  inner.Reset();
  factory.Reset();
  EXPECT_EQ(library.canUnloadNow(), S_OK);
}

// ---------------------------------------------------------------- classes through registration

TEST_F(ComponentServer, EveryClassAnswersExactlyItsInterfaces) {
  // CoCreateInstance finds the library through its registration, so this has to come before the
  // loop.
  ASSERT_EQ(library.registerServer(), S_OK);
  for (const ClassExpectation& expected : Classes()) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(expected.name));
    ComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(expected.clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                               object.ReleaseAndGetVoidAddressOf()),
              S_OK);
    for (const IID* iid : EveryInterface()) {
      bool wanted = false;
      // Identifiers are compared by value, not by pointer.
      for (const IID* own : expected.interfaces) wanted = wanted || IsEqualIID(*own, *iid);
      ComPtr<IUnknown> answered;
      const HRESULT hr = object->QueryInterface(*iid, answered.ReleaseAndGetVoidAddressOf());
      // Refusals count as much as answers: StringList must give S_OK for one of the 22 interfaces
      // and E_NOINTERFACE for the other 21, NuboSignOn S_OK for three.
      EXPECT_EQ(hr, wanted ? S_OK : E_NOINTERFACE) << zyvo::Utf16ToUtf8(Braced(*iid));
      if (answered) {
        // COM compares objects by the pointer that a query for IUnknown returns, so the answered
        // interface is asked for it again before the comparison.
        ComPtr<IUnknown> identity;
        answered.As(&identity);
        EXPECT_EQ(identity.Get(), object.Get()) << "one identity for all interfaces";
      }
    }
  }
}

TEST_F(ComponentServer, RegistrationWritesEveryEntryOfEveryClass) {
  ASSERT_EQ(library.registerServer(), S_OK);
  // The machine hive is named outright, because the merged view of HKEY_CLASSES_ROOT would also
  // accept per-user entries.
  const HKEY classes = HKEY_LOCAL_MACHINE;
  const std::u16string root = u"Software\\Classes\\";
  char resolved[PATH_MAX];
  // The expected InprocServer32 text is the path with symbolic links resolved, so the build's path
  // is resolved in the same way first.
  ASSERT_NE(realpath(LibraryPath().c_str(), resolved), nullptr);
  const std::u16string libraryFile = zyvo::Utf8ToUtf16(resolved);

  RegKey appIdAlias = RegKey::Open(classes, root + u"AppID\\MivoraFileHelper.DLL");
  // The test does not know the AppID identifier beforehand: it reads it from the alias key and
  // then follows it to the key that holds the name.
  const std::optional<std::u16string> appId = appIdAlias.ReadString(u"AppID");
  ASSERT_TRUE(appId);
  EXPECT_EQ(DefaultValue(classes, root + u"AppID\\" + *appId), u"MivoraFileHelper");

  for (const ClassExpectation& c : Classes()) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.name));
    const std::u16string name = c.name, description = name + u" Class";
    // For StringList these are "MivoraFileHelper.StringList.1" and "MivoraFileHelper.StringList";
    // the second points to the first through CurVer.
    const std::u16string progId = u"MivoraFileHelper." + name + u".1", independent = u"MivoraFileHelper." + name;
    const std::u16string clsid = Braced(c.clsid), classKey = root + u"CLSID\\" + clsid;
    EXPECT_EQ(DefaultValue(classes, root + progId), description);
    EXPECT_EQ(DefaultValue(classes, root + progId + u"\\CLSID"), clsid);
    EXPECT_EQ(DefaultValue(classes, root + independent), description);
    EXPECT_EQ(DefaultValue(classes, root + independent + u"\\CLSID"), clsid);
    EXPECT_EQ(DefaultValue(classes, root + independent + u"\\CurVer"), progId);
    EXPECT_EQ(DefaultValue(classes, classKey), description);
    EXPECT_EQ(DefaultValue(classes, classKey + u"\\ProgID"), progId);
    EXPECT_EQ(DefaultValue(classes, classKey + u"\\VersionIndependentProgID"), independent);
    EXPECT_EQ(DefaultValue(classes, classKey + u"\\InprocServer32"), libraryFile);
    EXPECT_EQ(RegKey::Open(classes, classKey + u"\\InprocServer32").ReadString(u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(DefaultValue(classes, classKey + u"\\TypeLib"), Braced(LIBID_MivoraFileHelperLib));
    // The comparison works both ways: MivoraCacheMgr must have the Programmable key and the other
    // classes must not.
    EXPECT_EQ(static_cast<bool>(RegKey::Open(classes, classKey + u"\\Programmable")), name == u"MivoraCacheMgr");
  }
  EXPECT_TRUE(RegKey::Open(classes, root + u"TypeLib\\" + Braced(LIBID_MivoraFileHelperLib) + u"\\1.0"));
  EXPECT_TRUE(RegKey::Open(classes, root + u"Interface\\" + Braced(IID_IStringList)));
  // A plain DllRegisterServer must leave the per-user hive without the class.
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, u"Software\\Classes\\CLSID\\" + Braced(CLSID_StringList)));
}

TEST_F(ComponentServer, UnregistrationRemovesEverythingRegistrationWrote) {
  ASSERT_EQ(library.registerServer(), S_OK);
  ASSERT_EQ(library.unregisterServer(), S_OK);
  std::set<std::u16string> left;
  // The whole tree is walked instead of the known entries, so a key that registration adds and
  // unregistration forgets is found as well. Only the four shared roots may remain, and nothing
  // below them.
  CollectKeys(HKEY_LOCAL_MACHINE, u"Software\\Classes", left);
  for (const std::u16string& key : left)
    EXPECT_TRUE(key == u"AppID" || key == u"CLSID" || key == u"TypeLib" || key == u"Interface")
        << zyvo::Utf16ToUtf8(key);
  EXPECT_TRUE(left.count(u"AppID")) << "the AppID root stays";
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_StringList, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

// A write that fails anywhere in registration makes DllInstall undo it all.
TEST_F(ComponentServer, FailedInstallLeavesNothingRegistered) {
  // Each index must lie within the number of writes an install makes. Beyond it the install would
  // succeed and the expected error would not come, so a change in the number of entries can call
  // for new values here.
  for (const int failingWrite : {0, 1, 2, 7, 40, 120, 185, 200, 240}) {
    SCOPED_TRACE(failingWrite);
    zyvo::registry::FailNthWrite(failingWrite);
    const HRESULT hr = library.install(TRUE, nullptr);
    // The fault is set back right after the install, before anything is checked, so that it does
    // not reach beyond this call.
    zyvo::registry::FailNthWrite(-1);
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_CANTWRITE));
    std::set<std::u16string> left;
    CollectKeys(HKEY_LOCAL_MACHINE, u"Software\\Classes", left);
    for (const std::u16string& key : left)
      EXPECT_TRUE(key == u"AppID" || key == u"CLSID" || key == u"TypeLib" || key == u"Interface")
          << zyvo::Utf16ToUtf8(key);
  }
}

// Where DllInstall puts the registration for each command line. Per-user mode
// lasts for the process, so each case runs in a child of its own.
TEST_F(ComponentServer, InstallPerUserOnlyForExactlyUserInAnyCase) {
  struct Case {
    const char16_t* commandLine;
    bool perUser;
  };
  // "username" and "use" are one too long and one too short, so neither a prefix match in one
  // direction nor in the other passes.
  const Case cases[] = {{u"user", true},     {u"USER", true},  {u"UsEr", true}, {u"username", false},
                        {nullptr, false},    {u"use", false},  {u"", false}};
  const std::u16string classKey = u"Software\\Classes\\CLSID\\" + Braced(CLSID_StringList);
  const std::u16string typeLibKey = u"Software\\Classes\\TypeLib\\" + Braced(LIBID_MivoraFileHelperLib);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine ? zyvo::Utf16ToUtf8(c.commandLine) : "(null)");
    // The child hands back the result as its exit code, and the parent then looks for the keys.
    // What is registered must therefore outlast the process that wrote it.
    EXPECT_EQ(RunInChild([&] { return library.install(TRUE, c.commandLine) == S_OK ? 0 : 1; }), 0);
    const HKEY expected = c.perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const HKEY other = c.perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EXPECT_TRUE(RegKey::Open(expected, classKey + u"\\InprocServer32"));
    EXPECT_TRUE(RegKey::Open(expected, typeLibKey));
    // The class key itself is looked up here, not just InprocServer32, so a half-written class in
    // the wrong hive is noticed too.
    EXPECT_FALSE(RegKey::Open(other, classKey));
    EXPECT_FALSE(RegKey::Open(other, typeLibKey));

    // A fresh child has no memory of the install, so removal must find the hive from the command
    // line alone. It also clears the hives for the next case, whose check of the other hive would
    // fail on leftovers.
    EXPECT_EQ(RunInChild([&] { return library.install(FALSE, c.commandLine) == S_OK ? 0 : 1; }), 0);
    EXPECT_FALSE(RegKey::Open(expected, classKey));
    EXPECT_FALSE(RegKey::Open(expected, typeLibKey));
  }
}

// ---------------------------------------------------------------- a host of its own

// The example host includes only include/ and links only the platform runtime.
TEST_F(ComponentServer, PlainHostCreatesEveryClassAfterRegistration) {
  // Registration and host run as separate programs, so the host has only the stored entries to go
  // by.
  const auto registered = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"register", "--user"});
  ASSERT_EQ(registered.exitCode, 0) << registered.output;
  const auto host = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("example_host"), {});
  EXPECT_EQ(host.exitCode, 0) << host.output;
  // The number is the size of Classes() and of the host's own list; a new class changes all three,
  // and the count in the host's exit condition.
  EXPECT_NE(host.output.find("created 15 classes"), std::string::npos) << host.output;
}

}  // namespace
