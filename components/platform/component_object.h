// The base of the platform components' objects: the project's IUnknown
// (zyvo/unknown.h) and the server lock, held for the object's lifetime. No
// aggregation.
//
//   class CredentialProtector final : public ComponentObject<CredentialProtector, ICredentialProtector> {...};
#pragma once

#include "server_module.h"
#include "zyvo/types.h"
#include "zyvo/unknown.h"

namespace zyvo::components {

template <class Derived, class... Interfaces>
class ComponentObject : public RefCounted<Derived, Interfaces...> {
 protected:
  ComponentObject() { LockServer(); }
  ~ComponentObject() { UnlockServer(); }
};

// The class object of one class: a static object whose references held by
// hosts keep the server loaded.
template <class Object>
class ComponentFactory final : public InterfaceTable<ComponentFactory<Object>, IClassFactory> {
 public:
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
