// ITypeLib over the tables of a loaded library file. The object owns the
// dlopen handle and closes it when the last reference to it or to one of its
// types goes.
#pragma once

#include <optional>
#include <vector>

#include "typelib/type_info.h"
#include "typelib/typelib_description.h"
#include "zyvo/typelib.h"
#include "zyvo/unknown.h"

namespace zyvo::typelib {

class TypeLibrary final : public RefCounted<TypeLibrary, ITypeLib> {
 public:
  // Takes over the dlopen handle of the file that holds the tables and
  // returns the new library with one reference, or null when memory runs out
  // (the handle is then closed).
  static TypeLibrary* Create(void* handle, const LibraryDescription* description);

  UINT GetTypeInfoCount() override;
  HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override;
  HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) override;
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTInfo) override;
  HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) override;
  HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                           BSTR* pBstrHelpFile) override;
  void ReleaseTLibAttr(TLIBATTR* pTLibAttr) override;

  const LibraryDescription& Description() const { return *description_; }
  // The index of the interface of that name.
  std::optional<UINT> FindInterface(const char16_t* name) const;

 private:
  friend class RefCounted<TypeLibrary, ITypeLib>;  // deletes it with the last reference
  TypeLibrary(void* handle, const LibraryDescription* description);
  ~TypeLibrary();

  void* handle_;
  const LibraryDescription* description_;
  std::vector<TypeInfo> types_;
};

}  // namespace zyvo::typelib
