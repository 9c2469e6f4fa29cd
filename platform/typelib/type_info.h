// ITypeInfo over one type of a loaded library's tables. A TypeInfo lives inside
// its TypeLibrary and shares its reference count, so holding a type keeps the
// whole library (and its file) alive.
#pragma once

#include <optional>

#include "typelib/typelib_description.h"
#include "zyvo/typelib.h"
#include "zyvo/unknown.h"

namespace zyvo::typelib {

class TypeLibrary;

class TypeInfo final : public InterfaceTable<TypeInfo, ITypeInfo> {
 public:
  TypeInfo(TypeLibrary* library, UINT index) : library_(library), index_(index) {}

  // References count on the library, which holds every one of its types.
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override;
  HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
  HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
  HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
  HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
  HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                           BSTR* pBstrHelpFile) override;
  HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
  HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
  void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;
  void ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
  void ReleaseVarDesc(VARDESC* pVarDesc) override;

  TYPEKIND Kind() const;
  const TypeDescription& Type() const;

 private:
  // A method or an enumeration member, found by its member id.
  struct Member {
    const char16_t* name;
    const char16_t* helpString;
    const Parameter* parameters;
    int parameterCount;
  };

  std::optional<Member> FindMember(MEMBERID memid) const;

  TypeLibrary* library_;
  UINT index_;
};

}  // namespace zyvo::typelib
