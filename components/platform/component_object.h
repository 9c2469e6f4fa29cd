// The base of the platform components' objects: reference counting, the
// server lock and QueryInterface over exactly the listed interfaces (the first
// one also answers IUnknown). Apartment-threaded, so the count is a plain
// integer; no aggregation.
//
//   class CredentialProtector final : public ComponentObject<CredentialProtector, ICredentialProtector> {...};
#pragma once

#include <new>

#include "server_module.h"
#include "zyvo/types.h"

namespace zyvo::components {

template <class Derived, class... Interfaces>
class ComponentObject : public Interfaces... {
 public:
  // A new object queried for riid; on failure nothing is left alive.
  template <class... Args>
  static HRESULT Create(REFIID riid, void** ppv, Args&&... args) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Derived* object = new (std::nothrow) Derived(static_cast<Args&&>(args)...);
    if (!object) return E_OUTOFMEMORY;
    object->AddRef();
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = IsEqualIID(riid, IID_IUnknown) ? static_cast<IUnknown*>(static_cast<First*>(this)) : Find(riid);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  ComponentObject() { LockServer(); }
  ~ComponentObject() { UnlockServer(); }

 private:
  template <class Head, class...>
  struct Front {
    using type = Head;
  };
  using First = typename Front<Interfaces...>::type;

  void* Find(REFIID riid) {
    void* found = nullptr;
    ((found = found ? found
                    : IsEqualIID(riid, InterfaceIdOf<Interfaces>::value) ? static_cast<Interfaces*>(this) : nullptr),
     ...);
    return found;
  }

  ULONG references_ = 0;
};

// The class object of one class: a static object whose references held by
// hosts keep the server loaded.
template <class Object>
class ComponentFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override {
    components::LockServer();
    return 2;
  }
  ULONG Release() override {
    UnlockServer();
    return 1;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv) *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return Object::Create(riid, ppv);
  }
  HRESULT LockServer(BOOL lock) override {
    lock ? components::LockServer() : UnlockServer();
    return S_OK;
  }
};

}  // namespace zyvo::components
