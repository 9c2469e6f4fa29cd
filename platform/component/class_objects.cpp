// Class objects and objects of in-process servers (see component.h).
#include "component/server_libraries.h"
#include "component/server_registration.h"
#include "zyvo/component.h"

ZYVO_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Tests one bit, so a mask that combines the in-process context with others is accepted too.
  if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  std::string path;
  // A failed lookup returns its own code, before any library is loaded.
  if (const HRESULT found = zyvo::FindInprocServerPath(rclsid, &path); FAILED(found)) return found;
  const HRESULT result = zyvo::GetClassObjectFromServer(path, rclsid, riid, ppv);
  if (FAILED(result)) *ppv = nullptr;  // whatever the library left there
  return result;
}

ZYVO_API HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                                  LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  const HRESULT found =
      CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory));
  if (FAILED(found)) return found;
  // The factory reference is needed just for this call and is given back whether or not creation
  // succeeded; the caller's reference is the one in ppv.
  const HRESULT result = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  if (FAILED(result)) *ppv = nullptr;
  return result;
}

// A library stays loaded while a class object request is running in it, or if it exports no
// DllCanUnloadNow.
ZYVO_API void CoFreeUnusedLibraries() { zyvo::FreeUnusedServers(); }
