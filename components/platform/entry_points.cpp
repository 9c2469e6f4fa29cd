// The five exported entry points of the platform components library.
#include "class_registration.h"
#include "server_module.h"

namespace {

// True when the argument is exactly "user", in any case.
bool IsUserArgument(LPCWSTR commandLine) {
  if (!commandLine) return false;
  constexpr char16_t kUser[] = u"user";
  for (int i = 0; i < 5; ++i) {
    char16_t c = commandLine[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kUser[i]) return false;
  }
  return true;
}

}  // namespace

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
  if (IsUserArgument(commandLine)) zyvo::components::SetPerUserRegistration(true);
  if (!install) return DllUnregisterServer();
  const HRESULT hr = DllRegisterServer();
  if (FAILED(hr)) DllUnregisterServer();
  return hr;
}
