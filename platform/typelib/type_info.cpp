/*
 * Answers questions about one type from the tables of the library that contains it; the object
 * itself holds only the library pointer and an index. Descriptors are allocated for each call and
 * belong to the caller until passed to the matching Release method. GetFuncDesc and GetVarDesc
 * take positions, whereas GetNames and GetDocumentation take member ids and look them up through
 * FindMember. A reference to another type is its index in the library, so what
 * GetRefTypeOfImplType gives can go straight to GetRefTypeInfo.
 */
#include "typelib/type_info.h"

#include <new>

#include "typelib/documentation.h"
#include "typelib/type_library.h"

namespace zyvo::typelib {
namespace {

INVOKEKIND InvokeKindOf(MethodKind kind) {
  switch (kind) {
    case MethodKind::PropertyGet: return INVOKE_PROPERTYGET;
    case MethodKind::PropertyPut: return INVOKE_PROPERTYPUT;
    case MethodKind::Method: break;
  }
  // Whatever is not a property accessor counts as a plain function.
  return INVOKE_FUNC;
}

// QueryInterface, AddRef and Release, which come first in the table of every COM interface.
constexpr int kIUnknownSlots = 3;

}  // namespace

// The index is not checked here; the TypeLibrary constructor makes only indexes below typeCount.
const TypeDescription& TypeInfo::Type() const { return library_->Description().types[index_]; }

TYPEKIND TypeInfo::Kind() const {
  switch (Type().kind) {
    case TypeKind::Interface: return TKIND_INTERFACE;
    case TypeKind::Class: return TKIND_COCLASS;
    case TypeKind::Enumeration: break;
  }
  return TKIND_ENUM;
}

ULONG TypeInfo::AddRef() { return library_->AddRef(); }
// The last release can destroy the library and this object with it, so no member may be touched
// afterwards.
ULONG TypeInfo::Release() { return library_->Release(); }

HRESULT TypeInfo::GetTypeAttr(TYPEATTR** ppTypeAttr) {
  if (!ppTypeAttr) return E_INVALIDARG;
  const TypeDescription& type = Type();
  const bool isInterface = type.kind == TypeKind::Interface;
  // The table size in bytes, including the slots of IUnknown: 5 methods give (3 + 5) * 8 = 64.
  // Types other than interfaces give 0.
  const auto vtableSize = isInterface ? (kIUnknownSlots + type.methodCount) * sizeof(void*) : 0;
  *ppTypeAttr = new (std::nothrow) TYPEATTR{type.guid,
                                            LOCALE_NEUTRAL,
                                            Kind(),
                                            static_cast<WORD>(type.methodCount),
                                            static_cast<WORD>(type.memberCount),
                                            static_cast<WORD>(type.interfaceCount),
                                            static_cast<WORD>(vtableSize),
                                            0,
                                            0};
  return *ppTypeAttr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TypeInfo::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) {
  if (!ppFuncDesc) return E_INVALIDARG;
  *ppFuncDesc = nullptr;
  const TypeDescription& type = Type();
  if (index >= static_cast<UINT>(type.methodCount)) return TYPE_E_ELEMENTNOTFOUND;
  // The slot is reported as a byte offset into the table: slot 3 becomes 24 with 8-byte pointers.
  const Method& method = type.methods[index];
  *ppFuncDesc = new (std::nothrow) FUNCDESC{method.dispatchId, InvokeKindOf(method.kind),
                                            static_cast<SHORT>(method.parameterCount),
                                            static_cast<SHORT>(method.slot * sizeof(void*))};
  return *ppFuncDesc ? S_OK : E_OUTOFMEMORY;
}

// Enumeration members get an id made from their position, ZYVO_ENUM_MEMBERID_BASE + index.
// FindMember undoes the same sum, so the two must change together.
HRESULT TypeInfo::GetVarDesc(UINT index, VARDESC** ppVarDesc) {
  if (!ppVarDesc) return E_INVALIDARG;
  *ppVarDesc = nullptr;
  const TypeDescription& type = Type();
  if (index >= static_cast<UINT>(type.memberCount)) return TYPE_E_ELEMENTNOTFOUND;
  *ppVarDesc = new (std::nothrow)
      VARDESC{ZYVO_ENUM_MEMBERID_BASE + static_cast<MEMBERID>(index), VAR_CONST, type.members[index].value};
  return *ppVarDesc ? S_OK : E_OUTOFMEMORY;
}

// Methods are tried first, in table order, so when a property's get and put share an id the first
// of them supplies the names and the help text.
std::optional<TypeInfo::Member> TypeInfo::FindMember(MEMBERID memid) const {
  const TypeDescription& type = Type();
  for (int i = 0; i < type.methodCount; ++i) {
    const Method& method = type.methods[i];
    if (method.dispatchId == memid)
      return Member{method.name, method.helpString, method.parameters, method.parameterCount};
  }
  // The lower bound is tested first, so the subtraction cannot give a negative index. With 3
  // members, base + 2 is the last id found.
  if (memid >= ZYVO_ENUM_MEMBERID_BASE && memid - ZYVO_ENUM_MEMBERID_BASE < type.memberCount)
    return Member{type.members[memid - ZYVO_ENUM_MEMBERID_BASE].name, nullptr, nullptr, 0};
  return std::nullopt;
}

// Gives the member's own name and then its parameter names, cut to cMaxNames. A method with 2
// parameters has 3 names; with room for 2, the caller gets the method and its first parameter, and
// *pcNames is 2.
HRESULT TypeInfo::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) {
  if (!rgBstrNames || !pcNames) return E_INVALIDARG;
  *pcNames = 0;
  const std::optional<Member> member = FindMember(memid);
  if (!member) return TYPE_E_ELEMENTNOTFOUND;
  const UINT available = 1 + static_cast<UINT>(member->parameterCount);
  const UINT count = available < cMaxNames ? available : cMaxNames;
  for (UINT i = 0; i < count; ++i) {
    const char16_t* name = i == 0 ? member->name : member->parameters[i - 1].name;
    if (FAILED(CopyText(name, &rgBstrNames[i]))) {
      // CopyText has left the failing place null, so only the earlier ones are freed, and *pcNames
      // is still 0.
      for (UINT written = 0; written < i; ++written) {
        SysFreeString(rgBstrNames[written]);
        rgBstrNames[written] = nullptr;
      }
      return E_OUTOFMEMORY;
    }
  }
  *pcNames = count;
  return S_OK;
}

HRESULT TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) {
  if (!pRefType) return E_INVALIDARG;
  *pRefType = 0;
  const TypeDescription& type = Type();
  if (index >= static_cast<UINT>(type.interfaceCount)) return TYPE_E_ELEMENTNOTFOUND;
  // The tables refer to an interface by name. One that is not among this library's own types
  // cannot be referenced and is reported as not found.
  const std::optional<UINT> found = library_->FindInterface(type.interfaces[index].name);
  if (!found) return TYPE_E_ELEMENTNOTFOUND;
  *pRefType = *found;
  return S_OK;
}

HRESULT TypeInfo::GetImplTypeFlags(UINT index, INT* pImplTypeFlags) {
  if (!pImplTypeFlags) return E_INVALIDARG;
  *pImplTypeFlags = 0;
  const TypeDescription& type = Type();
  if (index >= static_cast<UINT>(type.interfaceCount)) return TYPE_E_ELEMENTNOTFOUND;
  if (type.interfaces[index].isDefault) *pImplTypeFlags = IMPLTYPEFLAG_FDEFAULT;
  return S_OK;
}

HRESULT TypeInfo::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                   BSTR* pBstrHelpFile) {
  const TypeDescription& type = Type();
  // The tables name a help file for the library as a whole, so types and members all give that
  // one.
  const char16_t* helpFile = library_->Description().helpFile;
  if (memid == MEMBERID_NIL)
    return WriteDocumentation({type.name, type.helpString, helpFile}, pBstrName, pBstrDocString, pdwHelpContext,
                              pBstrHelpFile);
  const std::optional<Member> member = FindMember(memid);
  if (!member) {
    WriteDocumentation({}, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);  // clears them
    return TYPE_E_ELEMENTNOTFOUND;
  }
  return WriteDocumentation({member->name, member->helpString, helpFile}, pBstrName, pBstrDocString,
                            pdwHelpContext, pBstrHelpFile);
}

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) {
  // The range check, the null check and the reference for the caller come from the library's
  // method.
  return library_->GetTypeInfo(hRefType, ppTInfo);
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) {
  if (!ppTLib) return E_INVALIDARG;
  *ppTLib = library_;
  // This reference belongs to the caller, who has to release it.
  library_->AddRef();
  if (pIndex) *pIndex = index_;
  return S_OK;
}

// Each descriptor is a single block from new, so a plain delete matches it, and null is accepted.
void TypeInfo::ReleaseTypeAttr(TYPEATTR* pTypeAttr) { delete pTypeAttr; }
void TypeInfo::ReleaseFuncDesc(FUNCDESC* pFuncDesc) { delete pFuncDesc; }
void TypeInfo::ReleaseVarDesc(VARDESC* pVarDesc) { delete pVarDesc; }

}  // namespace zyvo::typelib
