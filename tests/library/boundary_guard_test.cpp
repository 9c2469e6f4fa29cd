// No exception leaves a class method: with the Nth allocation of a call made
// to fail, for every N until the call succeeds, each class method answers a
// status (E_OUTOFMEMORY or its own failure), and the object stays usable.
// The classes are created through the class table, as hosts create them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "MivoraFileHelperAdmin.h"
#include "library/class_table.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "zyvo/com_ptr.h"

namespace {

// The allocation that fails: counted down on the calling thread while armed.
thread_local long allocationsUntilFailure = 0;

void* Allocate(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace mivora::library {
namespace {

using zyvo::Bstr;
using zyvo::ComPtr;

template <class Interface>
ComPtr<Interface> Create(REFCLSID clsid) {
  ComPtr<Interface> object;
  EXPECT_EQ(FindClass(clsid)->create(nullptr, InterfaceIdOf<Interface>::value, object.ReleaseAndGetVoidAddressOf()),
            S_OK);
  return object;
}

// Runs call with its 1st, 2nd, ... allocation failing, until the call makes
// fewer allocations than the one that would fail. No exception may come out:
// each run answers success (the method did without what it could not have,
// as the registry's writes do), E_OUTOFMEMORY or one of the allowed statuses.
// Returns how many allocations the call made.
long FailEachAllocation(const std::function<HRESULT()>& call, std::initializer_list<HRESULT> allowed = {}) {
  for (long failing = 1; failing < 10000; ++failing) {
    allocationsUntilFailure = failing;
    HRESULT hr = E_FAIL;
    EXPECT_NO_THROW(hr = call()) << "allocation " << failing;
    const bool reached = allocationsUntilFailure > 0;  // the call made fewer allocations
    allocationsUntilFailure = 0;
    if (reached) {
      EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
      return failing - 1;
    }
    bool expected = SUCCEEDED(hr) || hr == E_OUTOFMEMORY;
    for (HRESULT other : allowed) expected |= hr == other;
    EXPECT_TRUE(expected) << "allocation " << failing << " failed, the call answered 0x" << std::hex << hr;
  }
  ADD_FAILURE() << "the call never succeeded";
  return 0;
}

class BoundaryGuard : public testing::Test {
 protected:
  zyvo::testing::TempProfile profile;
};

TEST_F(BoundaryGuard, CreatingEveryClassOfTheTable) {
  for (const ClassEntry& entry : ClassTable()) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(entry.className));
    FailEachAllocation([&] {
      ComPtr<IUnknown> object;
      return entry.create(nullptr, IID_IUnknown, object.ReleaseAndGetVoidAddressOf());
    });
  }
}

TEST_F(BoundaryGuard, CollectionsTakingStrings) {
  const Bstr text(std::u16string(300, u'x'));
  ComPtr<IStringList> list = Create<IStringList>(CLSID_StringList);
  EXPECT_GT(FailEachAllocation([&] { return list->Add(text.Get()); }), 0);
  ComPtr<IObjectDictionary> dictionary = Create<IObjectDictionary>(CLSID_ObjectDictionary);
  LONG key = 0;
  EXPECT_GT(FailEachAllocation([&] {
              const Bstr name(u"key " + std::u16string(1, static_cast<char16_t>(u'a' + key++ % 26)));
              return dictionary->Add(name.Get(), list.Get());
            }),
            0);
  LONG count = 0;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1) << "each failed Add left the list as it was";
}

TEST_F(BoundaryGuard, TokenServiceSettings) {
  ComPtr<INuboSignOnAdmin> admin = Create<INuboSignOnAdmin>(CLSID_NuboSignOn);
  const Bstr user(u"someone with a long name, longer than a short string"), password(u"pa55word|with|bars");
  EXPECT_GT(FailEachAllocation([&] {
              return admin->SetStoredSignIn(zyvoNuboTokenOptionNubo, user.Get(), password.Get(), VARIANT_TRUE,
                                            VARIANT_FALSE, VARIANT_FALSE);
            }),
            0);
  EXPECT_GT(FailEachAllocation([&] {
              Bstr storedUser, storedPassword;
              VARIANT_BOOL name, keep, automatic;
              return admin->GetStoredSignIn(zyvoNuboTokenOptionNubo, storedUser.InOut(), storedPassword.InOut(),
                                            &name, &keep, &automatic);
            }),
            0);
}

TEST_F(BoundaryGuard, ProgressDialogLabel) {
  ComPtr<IDownloadDialog> dialog = Create<IDownloadDialog>(CLSID_DownloadDialog);
  const Bstr label(std::u16string(200, u'L'));
  EXPECT_GT(FailEachAllocation([&] { return dialog->put_Label(label.Get()); }), 0);
}

TEST_F(BoundaryGuard, UpdaterConnectionTest) {
  // A service address list that is not there: nothing is fetched from the web.
  zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn")
      .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(profile.Path("no-such-list.xml")));
  ComPtr<IMivoraUpdater> updater = Create<IMivoraUpdater>(CLSID_MivoraUpdater);
  EXPECT_GT(FailEachAllocation([&] {
              VARIANT_BOOL connected = VARIANT_TRUE;
              return updater->IsConnected(&connected);
            }),
            0);
}

// The profile has neither a file handler nor a cache manager: the calls
// read the registry, build the block and look for the endpoint.
TEST_F(BoundaryGuard, DesktopIntegration) {
  ComPtr<IKMLFileAssociation> association = Create<IKMLFileAssociation>(CLSID_KMLFileAssociation);
  EXPECT_GT(FailEachAllocation([&] {
              VARIANT_BOOL registered = VARIANT_FALSE;
              return association->IsRegistered(&registered);
            }),
            0);
  ComPtr<IMivoraCacheMgr> cacheManager = Create<IMivoraCacheMgr>(CLSID_MivoraCacheMgr);
  const Bstr folder(u"/tmp/some cache folder");
  EXPECT_GT(FailEachAllocation([&] { return cacheManager->RegisterCacheForDeletion(folder.Get(), 1); }), 0);
}

}  // namespace
}  // namespace mivora::library
