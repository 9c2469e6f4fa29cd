// The platform components library as a server: its registration entries, the
// creation of both classes with every class context, and unloading.
#include <gtest/gtest.h>

#include <filesystem>

#include "registered_components.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"

namespace {

using zyvo::ComPtr;
using zyvo::RegKey;

// Drives the components library through the COM runtime and through its exported entry points, and
// compares results with exact codes and registry texts. The loops take class id, interface and
// ProgID from kClasses, and Braced turns a class id into the text that key paths need. Tests on
// the ComponentCreation fixture start with the library already registered. The last test starts
// from a bare TempProfile and registers by running mivora, so that its entries can be checked as
// belonging to the user alone.
std::u16string Braced(REFGUID guid) {
  // A braced GUID has 32 digits, 4 hyphens and 2 braces, 38 characters in all; the 39th place
  // holds the terminating null.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

// The two ids are references to constants defined elsewhere, so an entry copies nothing. progId is
// the name without a version; the registration test appends ".1" to get the versioned one.
struct ComponentClass {
  const char* name;
  const CLSID& clsid;
  const IID& iid;
  const char16_t* progId;
};

const ComponentClass kClasses[] = {
    {"CredentialProtector", CLSID_CredentialProtector, IID_ICredentialProtector, u"Zyvo.CredentialProtector"},
    {"InstalledProductEnumerator", CLSID_InstalledProductEnumerator, IID_IInstalledProductEnumerator,
     u"Zyvo.InstalledProductEnumerator"},
};

using ComponentCreation = zyvo::testing::RegisteredComponents;

TEST_F(ComponentCreation, EveryClassIsCreatedWithEveryClassContextAndRuns) {
  for (const ComponentClass& c : kClasses) {
    // Each of the four contexts includes the in-process server bit, so a class that lives in a
    // shared library must be found under all of them.
    for (DWORD context : {CLSCTX_INPROC_SERVER, CLSCTX_INPROC, CLSCTX_SERVER, CLSCTX_ALL}) {
      SCOPED_TRACE(std::string(c.name) + " context " + std::to_string(context));
      ComPtr<IUnknown> object;
      ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, context, c.iid, object.ReleaseAndGetVoidAddressOf()),
                S_OK);
      EXPECT_EQ(OleRun(object.Get()), S_OK);
      // Goes from the class interface to IUnknown and back, since COM requires that a query which
      // works one way also works in return.
      ComPtr<IUnknown> identity, again;
      EXPECT_EQ(object.As(IID_IUnknown, &identity), S_OK);
      EXPECT_EQ(identity.As(c.iid, &again), S_OK);
      EXPECT_EQ(object.As(IID_IDispatch, &again), E_NOINTERFACE);
    }
  }
}

TEST_F(ComponentCreation, RegistrationEntriesNameTheLibraryAndItsProgIds) {
  // The comparison below is between texts, so links and dot segments in the build path are
  // resolved first; canonical throws if the library does not exist.
  const std::u16string library = zyvo::Utf8ToUtf16(std::filesystem::canonical(zyvo::testing::ComponentsLibraryPath()).string());
  for (const ComponentClass& c : kClasses) {
    SCOPED_TRACE(c.name);
    // The entries form a ring: the class id names Zyvo.CredentialProtector.1, that name leads back
    // to the class id, and the name without ".1" points to the versioned one through CurVer.
    const std::u16string clsid = Braced(c.clsid), progId = std::u16string(c.progId) + u".1";
    const RegKey server = RegKey::Open(HKEY_CLASSES_ROOT, u"CLSID\\" + clsid + u"\\InprocServer32");
    EXPECT_EQ(server.ReadString(u""), library);
    EXPECT_EQ(server.ReadString(u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, u"CLSID\\" + clsid + u"\\ProgID").ReadString(u""), progId);
    EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, progId + u"\\CLSID").ReadString(u""), clsid);
    EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, std::u16string(c.progId) + u"\\CurVer").ReadString(u""), progId);
  }
  // Comes last because it takes away the registration that the checks above read.
  ASSERT_EQ(zyvo::testing::CallComponentsEntry("DllUnregisterServer"), S_OK);
  for (const ComponentClass& c : kClasses) {
    EXPECT_FALSE(RegKey::Open(HKEY_CLASSES_ROOT, u"CLSID\\" + Braced(c.clsid)));
    EXPECT_FALSE(RegKey::Open(HKEY_CLASSES_ROOT, std::u16string(c.progId)));
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, c.iid, object.ReleaseAndGetVoidAddressOf()),
              REGDB_E_CLASSNOTREG);
  }
}

TEST_F(ComponentCreation, AggregationAndUnknownClassesAreRefused) {
  ComPtr<IClassFactory> factory;
  // Holding the factory itself lets the test pass an outer object and see the code that
  // CreateInstance returns.
  ASSERT_EQ(CoGetClassObject(CLSID_CredentialProtector, CLSCTX_ALL, nullptr, IID_IClassFactory,
                             factory.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ComPtr<IUnknown> object;
  // Any non-null IUnknown serves as the outer object. IID_IUnknown is the one interface
  // aggregation may ask for, so the outer object is the only ground for refusal.
  IUnknown* outer = factory.Get();
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, object.ReleaseAndGetVoidAddressOf()),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.ReleaseAndGetVoidAddressOf()),
            E_NOINTERFACE);
  EXPECT_FALSE(object);
}

// The library answers DllCanUnloadNow with S_FALSE while an object or a
// factory of it is held, so the runtime keeps it loaded exactly that long.
TEST_F(ComponentCreation, LibraryIsBusyWhileObjectsOrFactoriesLive) {
  // Loading by path gives access to the exports. A library already loaded in the process is not
  // loaded twice, so the answers also count objects created through the runtime.
  void* library = dlopen(zyvo::testing::ComponentsLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  const auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(library, "DllCanUnloadNow"));
  const auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(library, "DllGetClassObject"));
  // The baseline: nothing of the library is held before the first factory.
  EXPECT_EQ(canUnload(), S_OK);
  {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_InstalledProductEnumerator, IID_IClassFactory,
                             factory.ReleaseAndGetVoidAddressOf()),
              S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    ComPtr<IInstalledProductEnumerator> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IInstalledProductEnumerator,
                                      object.ReleaseAndGetVoidAddressOf()),
              S_OK);
    // With the factory gone, the object alone must keep the library busy.
    factory.Reset();
    EXPECT_EQ(canUnload(), S_FALSE);
  }
  // The block has ended and released the object, so the answer must return to S_OK.
  EXPECT_EQ(canUnload(), S_OK);
  IUnknown* none = nullptr;
  EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, reinterpret_cast<void**>(&none)),
            CLASS_E_CLASSNOTAVAILABLE);
  // Must follow the release of each pointer into the library, because Release runs code that lives
  // in it.
  dlclose(library);
}

// mivora register --user registers both libraries for the user only.
TEST(ComponentUserRegistration, MivoraRegistersTheComponentsForTheUser) {
  zyvo::testing::TempProfile profile;
  const auto registered = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"register", "--user"});
  ASSERT_EQ(registered.exitCode, 0) << registered.output;
  EXPECT_NE(registered.output.find("libzyvocomponents.so for the user"), std::string::npos) << registered.output;
  for (const ComponentClass& c : kClasses) {
    SCOPED_TRACE(c.name);
    const std::u16string key = u"Software\\Classes\\CLSID\\" + Braced(c.clsid) + u"\\InprocServer32";
    EXPECT_TRUE(RegKey::Open(HKEY_CURRENT_USER, key));
    EXPECT_FALSE(RegKey::Open(HKEY_LOCAL_MACHINE, key));
    ComPtr<IUnknown> object;
    // The classes root also shows the user's own classes, so creation works with no machine entry.
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, c.iid, object.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }
  const auto removed = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"unregister", "--user"});
  ASSERT_EQ(removed.exitCode, 0) << removed.output;
  for (const ComponentClass& c : kClasses)
    EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, u"Software\\Classes\\CLSID\\" + Braced(c.clsid)));
}

}  // namespace
