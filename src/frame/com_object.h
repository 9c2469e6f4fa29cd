// The base of every class of the library: the project's IUnknown
// (zyvo/unknown.h) with aggregation on top, and the module lock.
//
//   class CStringList : public ComObject<CStringList, IStringList> { ... };
//
// An aggregated object hands every IUnknown call made on its interfaces to the
// outer object; only its inner unknown (returned once, at creation) controls
// its lifetime.
#pragma once

#include "frame/module.h"
#include "zyvo/guarded_call.h"
#include "zyvo/types.h"
#include "zyvo/unknown.h"

namespace mivora::frame {

// The shape of ComObject::CreateInstance, as the class table keeps it.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

template <class Derived, class... Interfaces>
class ComObject : public zyvo::RefCounted<Derived, Interfaces...> {
  using Own = zyvo::RefCounted<Derived, Interfaces...>;

 public:
  // The class factory's creation: a plain object when outer is null, else an
  // aggregated one (riid must then be IID_IUnknown; the factory checks that).
  static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    if (!outer) return Own::Create(riid, ppv);
    return zyvo::GuardedCall([&] {
      Derived* object = new Derived();
      object->outer_ = outer;
      // Hold the object while it is queried, so a failed query destroys it.
      object->inner_.AddRef();
      const HRESULT hr = object->inner_.QueryInterface(riid, ppv);
      object->inner_.Release();
      return hr;
    });
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return outer_ ? outer_->QueryInterface(riid, ppv) : Own::QueryInterface(riid, ppv);
  }
  ULONG AddRef() override { return outer_ ? outer_->AddRef() : Own::AddRef(); }
  ULONG Release() override { return outer_ ? outer_->Release() : Own::Release(); }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  // The non-delegating unknown of an aggregated object: its own identity and
  // lifetime.
  struct InnerUnknown final : IUnknown {
    ComObject* self;

    explicit InnerUnknown(ComObject* owner) : self(owner) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
      if (!ppv) return E_POINTER;
      *ppv = IsEqualIID(riid, IID_IUnknown) ? static_cast<IUnknown*>(this) : self->FindInterface(riid);
      if (!*ppv) return E_NOINTERFACE;
      static_cast<IUnknown*>(*ppv)->AddRef();
      return S_OK;
    }
    ULONG AddRef() override { return self->Own::AddRef(); }
    ULONG Release() override { return self->Own::Release(); }
  };

  ModuleLock moduleLock_;
  IUnknown* outer_ = nullptr;
  InnerUnknown inner_{this};
};

}  // namespace mivora::frame
