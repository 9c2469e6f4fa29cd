// The base of every class of the library: reference counting, the module
// lock, aggregation and QueryInterface over exactly the listed interfaces.
//
//   class CStringList : public ComObject<CStringList, IStringList> { ... };
//
// Objects are apartment-threaded: the reference count is a plain integer.
// An aggregated object hands every IUnknown call made on its interfaces to the
// outer object; only its inner unknown (returned once, at creation) controls
// its lifetime.
#pragma once

#include <new>

#include "frame/module.h"
#include "zyvo/types.h"

namespace mivora::frame {

// The shape of ComObject::CreateInstance, as the class table keeps it.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
 public:
  // The class factory's creation: a plain object when outer is null, else an
  // aggregated one (riid must then be IID_IUnknown; the factory checks that).
  static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    Derived* object = new (std::nothrow) Derived();
    if (!object) return E_OUTOFMEMORY;
    object->outer_ = outer;
    // Hold the object while it is queried, so a failed query destroys it.
    object->inner_.AddRef();
    const HRESULT hr = object->inner_.QueryInterface(riid, ppv);
    object->inner_.Release();
    return hr;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return outer_ ? outer_->QueryInterface(riid, ppv) : inner_.QueryInterface(riid, ppv);
  }
  ULONG AddRef() override { return outer_ ? outer_->AddRef() : inner_.AddRef(); }
  ULONG Release() override { return outer_ ? outer_->Release() : inner_.Release(); }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  // The non-delegating unknown: the object's own identity and lifetime.
  struct InnerUnknown final : IUnknown {
    static constexpr ULONG kDestroying = 1u << 30;
    ComObject* self;
    ULONG references = 0;

    explicit InnerUnknown(ComObject* owner) : self(owner) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
      if (!ppv) return E_POINTER;
      *ppv = nullptr;
      if (IsEqualIID(riid, IID_IUnknown)) {
        *ppv = self->outer_ ? static_cast<IUnknown*>(this) : self->PrimaryUnknown();
      } else {
        *ppv = self->FindInterface(riid);
      }
      if (!*ppv) return E_NOINTERFACE;
      static_cast<IUnknown*>(*ppv)->AddRef();
      return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
      const ULONG left = --references;
      if (left == 0) {
        // A member released by the destructor may touch the object again;
        // this count keeps it from being deleted twice.
        references = kDestroying;
        delete static_cast<Derived*>(self);
      }
      return left;
    }
  };

  IUnknown* PrimaryUnknown() { return static_cast<FirstInterface*>(static_cast<Derived*>(this)); }

  void* FindInterface(REFIID riid) {
    void* found = nullptr;
    ((found = found ? found
                    : IsEqualIID(riid, InterfaceIdOf<Interfaces>::value)
                          ? static_cast<void*>(static_cast<Interfaces*>(static_cast<Derived*>(this)))
                          : nullptr),
     ...);
    return found;
  }

  template <class First, class...>
  struct Front {
    using type = First;
  };
  using FirstInterface = typename Front<Interfaces...>::type;

  ModuleLock moduleLock_;
  IUnknown* outer_ = nullptr;
  InnerUnknown inner_{this};
};

}  // namespace mivora::frame
