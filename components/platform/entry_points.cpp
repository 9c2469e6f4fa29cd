// The five exported entry points of the platform components library.
#include "component/install_argument.h"
#include "class_registration.h"
#include "server_module.h"
#include "zyvo/guarded_call.h"

// Registration allocates: it runs inside the boundary guard.
ZYVO_API HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const zyvo::components::ComponentClass* entry = zyvo::components::FindComponentClass(rclsid);
  // A factory is looked up by class only; whether it supports riid is for getFactory to answer.
  return entry ? entry->getFactory(riid, ppv) : CLASS_E_CLASSNOTAVAILABLE;
}

ZYVO_API HRESULT DllCanUnloadNow() { return zyvo::components::ServerInUse() ? S_FALSE : S_OK; }

ZYVO_API HRESULT DllRegisterServer() { return zyvo::GuardedCall(zyvo::components::RegisterComponentClasses); }

ZYVO_API HRESULT DllUnregisterServer() { return zyvo::GuardedCall(zyvo::components::UnregisterComponentClasses); }

ZYVO_API HRESULT DllInstall(BOOL install, LPCWSTR commandLine) {
  return zyvo::GuardedCall([&] {
    // Must come before either branch: the switch selects the hive for registering and for removing
    // alike, and it stays set for later calls in this process.
    if (zyvo::IsPerUserInstallArgument(commandLine)) zyvo::components::SetPerUserRegistration(true);
    if (!install) return DllUnregisterServer();
    const HRESULT hr = DllRegisterServer();
    // Registration stops at its first failing step, so entries already written are removed again.
    // The removal's own result is dropped and the caller gets the registration error.
    if (FAILED(hr)) DllUnregisterServer();
    return hr;
  });
}
