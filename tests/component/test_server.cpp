// A small in-process server for the class-loading tests: the class TestWidget
// answering ITestWidget (also under CLSID_TestWidgetFreeingFirst), one static
// factory, and a module count of live objects, factory references and server
// locks behind DllCanUnloadNow.
#include <atomic>

#include "test_server.h"
#include "zyvo/component.h"
#include "zyvo/unknown.h"

namespace {

std::atomic<LONG> moduleLocks{0};
std::atomic<LONG> classObjectRequests{0};

class Widget final : public zyvo::RefCounted<Widget, ITestWidget> {
 public:
  Widget() { ++moduleLocks; }
  ~Widget() { --moduleLocks; }

  HRESULT Add(LONG a, LONG b, LONG* sum) override {
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
};

// Static, so its address is the same for every request while the library stays
// loaded; every reference a caller holds counts on the module.
class WidgetFactory final : public zyvo::InterfaceTable<WidgetFactory, IClassFactory> {
 public:
  ULONG AddRef() override { return static_cast<ULONG>(++moduleLocks); }
  ULONG Release() override { return static_cast<ULONG>(--moduleLocks); }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return Widget::Create(riid, ppv);
  }
  HRESULT LockServer(BOOL lock) override {
    lock ? ++moduleLocks : --moduleLocks;
    return S_OK;
  }
};

WidgetFactory factory;

}  // namespace

ZYVO_API HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  ++classObjectRequests;
  if (!ppv) return E_POINTER;
  if (IsEqualCLSID(rclsid, CLSID_TestWidgetFreeingFirst)) {
    // Nothing of this library is held yet, so only the runtime knows it is in use.
    CoFreeUnusedLibraries();
  } else if (!IsEqualCLSID(rclsid, CLSID_TestWidget)) {
    // Leaves *ppv as it was, as careless servers do: the runtime must clear it.
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return factory.QueryInterface(riid, ppv);
}

// The pinned build of this library leaves DllCanUnloadNow out, so that it may
// never be unloaded.
#ifndef ZYVO_TEST_SERVER_PINNED
ZYVO_API HRESULT DllCanUnloadNow() { return moduleLocks == 0 ? S_OK : S_FALSE; }
#endif

ZYVO_API LONG TestServerRequestCount() { return classObjectRequests; }
