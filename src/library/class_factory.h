// The class factory of one class-table row. The table keeps one reference to
// each factory it made; the factory holds the module only while a caller
// holds it too (its count going from 1 to 2 locks the module, back to 1
// unlocks it), so a cached factory alone never keeps the library loaded.
// Factories may be handed to any thread: the count is atomic.
#pragma once

#include "library/class_table.h"
#include "zyvo/unknown.h"

namespace mivora::library {

class ClassFactory final : public zyvo::RefCounted<ClassFactory, IClassFactory> {
 public:
  explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  const ClassEntry& entry_;
};

// The cached factory of a row, made on first request under the row's lock;
// the caller receives it through QueryInterface. The cache releases its
// factories when the library unloads.
HRESULT GetClassFactory(const ClassEntry& entry, REFIID riid, void** ppv);

}  // namespace mivora::library
