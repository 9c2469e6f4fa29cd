// The five exported entry points of the component library.
#include "component/install_argument.h"
#include "frame/module.h"
#include "library/class_factory.h"
#include "library/class_table.h"
#include "library/registration.h"
#include "library/start_up.h"
#include "zyvo/guarded_call.h"

// Every entry point first makes the library's once-per-process start-up step,
// and all of it runs inside the boundary guard.
ZYVO_API HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return zyvo::GuardedCall([&] {
    mivora::library::EnsureStarted();
    // Checked before the write below, which makes a later failure leave null in the caller's
    // pointer.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const mivora::library::ClassEntry* entry = mivora::library::FindClass(rclsid);
    if (!entry) return CLASS_E_CLASSNOTAVAILABLE;
    return mivora::library::GetClassFactory(*entry, riid, ppv);
  });
}

ZYVO_API HRESULT DllCanUnloadNow() {
  return zyvo::GuardedCall([] {
    mivora::library::EnsureStarted();
    // A factory held by the cache alone does not count, so S_OK is possible while cached factories
    // exist; one that a caller still holds gives S_FALSE.
    return mivora::frame::Module::Instance().LockCount() == 0 ? S_OK : S_FALSE;
  });
}

ZYVO_API HRESULT DllRegisterServer() {
  return zyvo::GuardedCall([] {
    mivora::library::EnsureStarted();
    return mivora::library::RegisterServer();
  });
}

ZYVO_API HRESULT DllUnregisterServer() {
  return zyvo::GuardedCall([] {
    mivora::library::EnsureStarted();
    return mivora::library::UnregisterServer();
  });
}

ZYVO_API HRESULT DllInstall(BOOL install, LPCWSTR commandLine) {
  return zyvo::GuardedCall([&] {
    mivora::library::EnsureStarted();
    // The mode has to be set before either call below, since both registration and removal read it
    // to choose the registry place.
    if (zyvo::IsPerUserInstallArgument(commandLine)) mivora::library::SetPerUserRegistration(true);
    if (!install) return DllUnregisterServer();
    const HRESULT hr = DllRegisterServer();
    // Registration stops at its first failed step, so the keys written before it are removed here.
    // The result of this removal is ignored, and the caller receives the registration error.
    if (FAILED(hr)) DllUnregisterServer();
    return hr;
  });
}
