// LoadTypeLib: a type library file is a shared library exporting its tables.
#include <dlfcn.h>

#include <string>

#include "runtime/utf.h"
#include "typelib/type_library.h"

using zyvo::typelib::LibraryDescription;
using zyvo::typelib::TypeLibrary;

ZYVO_API HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
  if (!pptlib) return E_INVALIDARG;
  *pptlib = nullptr;
  if (!szFile) return E_INVALIDARG;
  std::string path = zyvo::Utf16ToUtf8(szFile);
  // dlopen searches the library folders for a bare name; a type library is a file.
  if (path.find('/') == std::string::npos) path = "./" + path;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return TYPE_E_CANTLOADLIBRARY;
  const auto* description =
      static_cast<const LibraryDescription*>(dlsym(handle, zyvo::typelib::kTypeLibrarySymbol));
  if (!description) {
    dlclose(handle);
    return TYPE_E_CANTLOADLIBRARY;
  }
  TypeLibrary* library = TypeLibrary::Create(handle, description);
  if (!library) return E_OUTOFMEMORY;
  *pptlib = library;
  return S_OK;
}
