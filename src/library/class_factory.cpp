/*
 * Hands out COM class factories and caches one for each table row. AddRef and Release watch the
 * step between the cache's lone reference and a caller's to lock or unlock the module, and
 * LockServer changes the same module count.
 */
#include "library/class_factory.h"

#include <mutex>
#include <new>

#include "frame/module.h"

namespace mivora::library {

ULONG ClassFactory::AddRef() {
  const ULONG count = RefCounted::AddRef();
  if (count == 2) frame::Module::Instance().Lock();
  return count;
}

ULONG ClassFactory::Release() {
  const ULONG count = RefCounted::Release();
  if (count == 1) frame::Module::Instance().Unlock();
  return count;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An outer object needs the inner object's own IUnknown to control it, so aggregation through
  // another interface is refused.
  if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return entry_.create(outer, riid, ppv);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  if (lock) frame::Module::Instance().Lock();
  else frame::Module::Instance().Unlock();
  return S_OK;
}

namespace {

struct CachedFactory {
  std::mutex lock;
  ClassFactory* factory = nullptr;
};

// One cached factory per row, released with the library.
struct FactoryCache {
  CachedFactory rows[kClassCount];
  ~FactoryCache() {
    for (CachedFactory& row : rows)
      if (row.factory) row.factory->Release();
  }
} factoryCache;

}  // namespace

HRESULT GetClassFactory(const ClassEntry& entry, REFIID riid, void** ppv) {
  // The row's distance from the start of the table is the cache index, so entry must be a table
  // element itself, not a copy.
  CachedFactory& cached = factoryCache.rows[&entry - ClassTable().data()];
  {
    std::lock_guard<std::mutex> guard(cached.lock);
    if (!cached.factory) {
      cached.factory = new (std::nothrow) ClassFactory(entry);
      if (!cached.factory) return E_OUTOFMEMORY;
      cached.factory->AddRef();  // the table's reference
    }
  }
  // On success this adds the caller's reference; for the first caller the count goes from 1 to 2
  // and locks the module.
  return cached.factory->QueryInterface(riid, ppv);
}

}  // namespace mivora::library
