// IUnknown for the project's objects and for hosts' callbacks, header-only:
// QueryInterface over exactly the listed interfaces, and the reference count.
//
//   class CStringList : public zyvo::RefCounted<CStringList, IStringList> { ... };
//
// - InterfaceTable<Derived, Interfaces...>: QueryInterface alone. IUnknown is
//   the first listed interface; any other identifier that is not listed is
//   E_NOINTERFACE. The class defines AddRef and Release itself (a static
//   object, one that counts on a module, a test double that watches its
//   count).
// - RefCounted<Derived, Interfaces...>: the table and a count that deletes
//   the object when the last reference goes (a class with a private
//   destructor names RefCounted its friend). The count is atomic, so
//   references may be taken and given back on any thread.
// - Unowned<Derived, Interfaces...>: the table for an object whose owner
//   decides its life (on the stack of a call, static): AddRef and Release
//   count nothing.
#pragma once

#include <atomic>
#include <utility>

#include "zyvo/guarded_call.h"
#include "zyvo/types.h"

namespace zyvo {

template <class Derived, class... Interfaces>
class InterfaceTable : public Interfaces... {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = FindInterface(riid);
    if (!*ppv) return E_NOINTERFACE;
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
  }

 protected:
  InterfaceTable() = default;
  ~InterfaceTable() = default;

  // The object as the listed interface riid (IUnknown: the first), or null.
  void* FindInterface(REFIID riid) {
    if (IsEqualIID(riid, IID_IUnknown)) return PrimaryUnknown();
    void* found = nullptr;
    ((found = found ? found
                    : IsEqualIID(riid, InterfaceIdOf<Interfaces>::value)
                          ? static_cast<void*>(static_cast<Interfaces*>(static_cast<Derived*>(this)))
                          : nullptr),
     ...);
    return found;
  }
  // The object's identity: its first interface.
  IUnknown* PrimaryUnknown() { return static_cast<First*>(static_cast<Derived*>(this)); }

 private:
  template <class Head, class...>
  struct Front {
    using type = Head;
  };
  using First = typename Front<Interfaces...>::type;
};

template <class Derived, class... Interfaces>
class RefCounted : public InterfaceTable<Derived, Interfaces...> {
 public:
  // A new object, queried for riid: on success *ppv holds its one reference;
  // on failure nothing is left alive. E_OUTOFMEMORY when it cannot be made
  // (its constructor runs inside the boundary guard).
  template <class... Args>
  static HRESULT Create(REFIID riid, void** ppv, Args&&... args) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return GuardedCall([&] {
      Derived* object = new Derived(std::forward<Args>(args)...);
      object->AddRef();
      const HRESULT hr = object->QueryInterface(riid, ppv);
      object->Release();
      // The analyzer does not follow the atomic count down to the delete in Release.
      return hr;  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)
    });
  }

  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      // A member released by the destructor may touch the object again;
      // this count keeps it from being deleted twice.
      references_.store(kDestroying, std::memory_order_relaxed);
      delete static_cast<Derived*>(this);
    }
    return left;
  }

 protected:
  RefCounted() = default;
  ~RefCounted() = default;

 private:
  static constexpr ULONG kDestroying = 1u << 30;
  std::atomic<ULONG> references_{0};
};

template <class Derived, class... Interfaces>
class Unowned : public InterfaceTable<Derived, Interfaces...> {
 public:
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

 protected:
  Unowned() = default;
  ~Unowned() = default;
};

}  // namespace zyvo
