// Class loading of the platform runtime (libzyvoplatform): apartments, class
// objects and objects from in-process servers, unloading of unused servers,
// and running objects.
//
// Where a class comes from: HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32
// (registry.h), whose default value, a REG_SZ string, is the full path of the
// server library. The library is loaded with dlopen (RTLD_NOW | RTLD_LOCAL) the
// first time one of its classes is asked for and stays loaded until
// CoFreeUnusedLibraries finds it unused; every request is passed to its
// exported DllGetClassObject, so the factories a host sees are the library's own
// (the runtime keeps none). Only in-process servers exist on this platform.
//
// Failures (every out pointer is set to null on any failure):
// - E_POINTER: the out pointer is null.
// - REGDB_E_CLASSNOTREG: the class context does not include
//   CLSCTX_INPROC_SERVER, or the class has no InprocServer32 key, or its
//   default value is missing, empty or not a REG_SZ string, or the registry
//   cannot be read.
// - CLASS_E_CLASSNOTAVAILABLE: the registered library does not exist, cannot be
//   loaded, or does not export DllGetClassObject.
// - anything else: what the library's DllGetClassObject, or the factory's
//   CreateInstance, answered (for example CLASS_E_CLASSNOTAVAILABLE for a class
//   the library does not serve, E_NOINTERFACE, CLASS_E_NOAGGREGATION).
//
// Threads: every function may be called from any thread. Apartments are only
// counted per thread; creating objects does not require CoInitialize, and the
// runtime never marshals calls between threads: apartment rules are kept by the
// callers and the servers.
#pragma once

#include "zyvo/com_ptr.h"
#include "zyvo/types.h"

// Class contexts. Any context that includes CLSCTX_INPROC_SERVER finds the
// in-process server; the other kinds of server do not exist here.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                    CLSCTX_REMOTE_SERVER;

// Apartment models of CoInitializeEx (the other flags are accepted and ignored).
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// The thread was already initialised with the other apartment model.
inline constexpr HRESULT RPC_E_CHANGED_MODE = MAKE_ZYVO_HRESULT(0x80010106u);

// The entry points that an in-process server library exports, unmangled
// (extern "C", default visibility), under the names DllGetClassObject and
// DllCanUnloadNow. DllCanUnloadNow answers S_OK when no object, held factory or
// server lock of the library is alive; a library without it is never unloaded.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
using LPFNCANUNLOADNOW = HRESULT (*)();

// Bind contexts do not exist in this runtime; the type is named only for the
// Run slot, which receives null from OleRun.
struct IBindCtx;

// An object that has a loaded and a running state.
struct IRunnableObject : IUnknown {
  virtual HRESULT GetRunningClass(CLSID* lpClsid) = 0;
  virtual HRESULT Run(IBindCtx* pbc) = 0;
  virtual BOOL IsRunning() = 0;
  virtual HRESULT LockRunning(BOOL fLock, BOOL fLastUnlockCloses) = 0;
  virtual HRESULT SetContainedObject(BOOL fContained) = 0;
};
inline constexpr IID IID_IRunnableObject = {0x00000126, 0x0000, 0x0000,
                                            {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
template <>
struct InterfaceIdOf<IRunnableObject> {
  static constexpr const IID& value = IID_IRunnableObject;
};

// Enters the calling thread into an apartment, counting calls per thread: S_OK
// for the first call on a thread, S_FALSE for each further one (each needs its
// CoUninitialize), RPC_E_CHANGED_MODE (not counted) when the thread was entered
// with the other model. CoInitialize is CoInitializeEx with
// COINIT_APARTMENTTHREADED. The reserved pointer is ignored.
ZYVO_API HRESULT CoInitialize(LPVOID pvReserved);
ZYVO_API HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// Undoes one successful CoInitialize(Ex) of the calling thread; does nothing on
// a thread that is not initialised. Loaded servers stay loaded.
ZYVO_API void CoUninitialize();

// Asks the class's server library for its class object with interface riid.
// On success *ppv holds one reference, which the caller releases. The reserved
// pointer (server information for remote servers) is ignored.
ZYVO_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                  LPVOID* ppv);
// CoGetClassObject for IID_IClassFactory, then the factory's CreateInstance with
// pUnkOuter and riid, then the factory's release. On success *ppv holds one
// reference to the new object, which the caller releases.
ZYVO_API HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                                  LPVOID* ppv);
namespace zyvo {
// The typed form: CoCreateInstance for interface I (InterfaceIdOf<I>) into
// out, which is emptied first and stays empty on failure.
template <class I>
HRESULT CreateInstance(REFCLSID clsid, ComPtr<I>* out, DWORD context = CLSCTX_ALL) {
  if (!out) return E_POINTER;
  return CoCreateInstance(clsid, nullptr, context, InterfaceIdOf<I>::value, out->ReleaseAndGetVoidAddressOf());
}
}  // namespace zyvo
// Asks each loaded server library's DllCanUnloadNow and unloads (dlclose) those
// that answer S_OK; a library whose DllGetClassObject is running at that moment
// is kept. The next request for one of its classes loads it again. A library
// still runs a few instructions of its own after its last object or factory
// reference is released, so call this from the apartment's thread (the thread
// that uses that library's objects), never while another thread may be
// releasing them.
ZYVO_API void CoFreeUnusedLibraries();

// Puts an object into its running state: if it answers IRunnableObject, the
// result of its Run (with a null bind context); S_OK for an object that does
// not. E_INVALIDARG for a null pointer.
ZYVO_API HRESULT OleRun(IUnknown* pUnknown);
