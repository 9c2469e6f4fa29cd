// The five exported entry points of the component library.
#include "frame/class_factory.h"
#include "frame/class_table.h"
#include "frame/module.h"
#include "frame/registration.h"
#include "frame/start_up.h"

namespace {

// True when the argument is exactly "user", in any case.
bool IsUserArgument(LPCWSTR commandLine) {
  if (!commandLine) return false;
  constexpr char16_t kUser[] = u"user";
  for (int i = 0; i < 5; ++i) {
    // The fifth pass compares the terminating null, so "users" does not match; a shorter text such
    // as "us" fails at its own terminator, and nothing beyond it is read.
    char16_t c = commandLine[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kUser[i]) return false;
  }
  return true;
}

}  // namespace

// Every entry point first makes the library's once-per-process start-up step.
ZYVO_API HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  mivora::frame::EnsureStarted();
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const mivora::frame::ClassEntry* entry = mivora::frame::FindClass(rclsid);
  if (!entry) return CLASS_E_CLASSNOTAVAILABLE;
  return mivora::frame::GetClassFactory(*entry, riid, ppv);
}

ZYVO_API HRESULT DllCanUnloadNow() {
  mivora::frame::EnsureStarted();
  // Each ComObject holds a ModuleLock as a member, so objects still alive are meant to keep the
  // count above zero and the library loaded.
  return mivora::frame::Module::Instance().LockCount() == 0 ? S_OK : S_FALSE;
}

ZYVO_API HRESULT DllRegisterServer() {
  mivora::frame::EnsureStarted();
  return mivora::frame::RegisterServer();
}

ZYVO_API HRESULT DllUnregisterServer() {
  mivora::frame::EnsureStarted();
  return mivora::frame::UnregisterServer();
}

ZYVO_API HRESULT DllInstall(BOOL install, LPCWSTR commandLine) {
  mivora::frame::EnsureStarted();
  // The per-user choice must be made before either branch, since it applies to removing the
  // registration as well as to making it.
  if (IsUserArgument(commandLine)) mivora::frame::SetPerUserRegistration(true);
  if (!install) return DllUnregisterServer();
  const HRESULT hr = DllRegisterServer();
  // A registration that fails partway is taken back; the caller gets the registration's error, and
  // the result of the removal is dropped.
  if (FAILED(hr)) DllUnregisterServer();
  return hr;
}
