/*
 * Presents the tables of a loaded file as an ITypeLib. Create takes over the dlopen handle, which
 * is closed by the destructor or, when memory runs out, by Create itself, so the caller must not
 * close it in either case. The constructor builds one TypeInfo for each described type, and
 * GetTypeInfo hands out pointers to these with a reference counted on the library.
 */
#include "typelib/type_library.h"

#include <dlfcn.h>

#include <new>
#include <string_view>

#include "typelib/documentation.h"

namespace zyvo::typelib {

TypeLibrary* TypeLibrary::Create(void* handle, const LibraryDescription* description) {
  try {
    TypeLibrary* library = new TypeLibrary(handle, description);
    library->AddRef();  // the creator's reference
    return library;
  } catch (const std::bad_alloc&) {
    // The constructor did not finish, so the destructor will not run and the handle has to be
    // closed here.
    dlclose(handle);
    return nullptr;
  }
}

TypeLibrary::TypeLibrary(void* handle, const LibraryDescription* description)
    : handle_(handle), description_(description) {
  // types_ must not grow after construction, because callers hold pointers to its elements.
  types_.reserve(description->typeCount);
  for (int index = 0; index < description->typeCount; ++index) types_.emplace_back(this, index);
}

// The description lies inside the file, so no table may be read after this.
TypeLibrary::~TypeLibrary() { dlclose(handle_); }

UINT TypeLibrary::GetTypeInfoCount() { return static_cast<UINT>(types_.size()); }

HRESULT TypeLibrary::GetTypeInfo(UINT index, ITypeInfo** ppTInfo) {
  if (!ppTInfo) return E_INVALIDARG;
  *ppTInfo = nullptr;
  if (index >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *ppTInfo = &types_[index];
  AddRef();
  return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoType(UINT index, TYPEKIND* pTKind) {
  if (!pTKind) return E_INVALIDARG;
  if (index >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *pTKind = types_[index].Kind();
  return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTInfo) {
  if (!ppTInfo) return E_INVALIDARG;
  // The first type with the guid wins, and GetTypeInfo adds the reference.
  for (UINT index = 0; index < types_.size(); ++index)
    if (types_[index].Type().guid == guid) return GetTypeInfo(index, ppTInfo);
  *ppTInfo = nullptr;
  return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLibrary::GetLibAttr(TLIBATTR** ppTLibAttr) {
  if (!ppTLibAttr) return E_INVALIDARG;
  *ppTLibAttr = new (std::nothrow) TLIBATTR{description_->libraryId, LOCALE_NEUTRAL, SYS_WIN64,
                                            description_->majorVersion, description_->minorVersion, 0};
  return *ppTLibAttr ? S_OK : E_OUTOFMEMORY;
}

HRESULT TypeLibrary::GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                      BSTR* pBstrHelpFile) {
  // An index of -1 stands for the library itself.
  if (index == -1) {
    return WriteDocumentation({description_->name, description_->helpString, description_->helpFile}, pBstrName,
                              pBstrDocString, pdwHelpContext, pBstrHelpFile);
  }
  if (index < 0 || static_cast<UINT>(index) >= types_.size()) {
    WriteDocumentation({}, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);  // clears them
    return TYPE_E_ELEMENTNOTFOUND;
  }
  return types_[index].GetDocumentation(MEMBERID_NIL, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
}

void TypeLibrary::ReleaseTLibAttr(TLIBATTR* pTLibAttr) { delete pTLibAttr; }

// Compares names by content and passes over classes and enumerations, so a class that shares the
// name is not returned.
std::optional<UINT> TypeLibrary::FindInterface(const char16_t* name) const {
  for (UINT index = 0; index < types_.size(); ++index) {
    const TypeDescription& type = types_[index].Type();
    if (type.kind == TypeKind::Interface && std::u16string_view(type.name) == name) return index;
  }
  return std::nullopt;
}

}  // namespace zyvo::typelib
