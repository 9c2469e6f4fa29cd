// The five exported entry points of the platform components library.
#include "component/install_argument.h"
#include "class_registration.h"
#include "server_module.h"

ZYVO_API HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const zyvo::components::ComponentClass* entry = zyvo::components::FindComponentClass(rclsid);
  return entry ? entry->getFactory(riid, ppv) : CLASS_E_CLASSNOTAVAILABLE;
}

ZYVO_API HRESULT DllCanUnloadNow() { return zyvo::components::ServerInUse() ? S_FALSE : S_OK; }

ZYVO_API HRESULT DllRegisterServer() { return zyvo::components::RegisterComponentClasses(); }

ZYVO_API HRESULT DllUnregisterServer() { return zyvo::components::UnregisterComponentClasses(); }

ZYVO_API HRESULT DllInstall(BOOL install, LPCWSTR commandLine) {
  if (zyvo::IsPerUserInstallArgument(commandLine)) zyvo::components::SetPerUserRegistration(true);
  if (!install) return DllUnregisterServer();
  const HRESULT hr = DllRegisterServer();
  if (FAILED(hr)) DllUnregisterServer();
  return hr;
}
