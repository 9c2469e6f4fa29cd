// mivora classes: creates every class of the type library by its class
// identifier and shows what it answers.
#include <iostream>
#include <string>
#include <vector>

#include "MivoraFileHelperAdmin.h"
#include "commands.h"
#include "common/cli.h"
#include "install_layout.h"
#include "runtime/utf.h"
#include "zyvo/registry.h"
#include "zyvo/typelib.h"

namespace mivora {
namespace {

struct NamedInterface {
  std::string name;
  IID iid;
};

std::string Braced(REFGUID guid) {
  // The braced form has 38 characters, and the 39th element holds the terminating null.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return zyvo::Utf16ToUtf8(text);
}

std::string TypeName(ITypeInfo* info) {
  // MEMBERID_NIL asks for the name of the type itself rather than of one of its members.
  zyvo::Bstr name;
  info->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr);
  return name.Utf8();
}

std::string RegisteredProgId(REFCLSID clsid) {
  const std::u16string key = u"CLSID\\" + zyvo::Utf8ToUtf16(Braced(clsid)) + u"\\ProgID";
  char16_t buffer[256] = {};
  // One character of the zeroed buffer is held back, 510 of 512 bytes, so the text ends in a null
  // even if the stored value has none. A value longer than that makes the query fail and reads as
  // "(no ProgID)".
  DWORD size = sizeof buffer - sizeof(char16_t);
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "(no ProgID)";
  const LONG error = RegQueryValueEx(handle, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(handle);
  return error == ERROR_SUCCESS ? zyvo::Utf16ToUtf8(buffer) : "(no ProgID)";
}

// Every interface a class of the library may answer: those of the type
// library and the library's private ones.
std::vector<NamedInterface> KnownInterfaces(ITypeLib* library) {
  // Type library entries come first, in library order, and one whose kind, info or attributes
  // cannot be read is left out.
  std::vector<NamedInterface> known;
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    zyvo::ComPtr<ITypeInfo> info;
    if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_INTERFACE ||
        FAILED(library->GetTypeInfo(i, info.GetAddressOf())))
      continue;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) continue;
    // The name and identifier are copied before the attributes are released, because attr must not
    // be read afterwards.
    known.push_back({TypeName(info.Get()), attr->guid});
    info->ReleaseTypeAttr(attr);
  }
  known.push_back({"INuboSignOnAdmin", IID_INuboSignOnAdmin});
  known.push_back({"INuboMSVEAdmin", IID_INuboMSVEAdmin});
  known.push_back({"IPackageHelperAdmin", IID_IPackageHelperAdmin});
  known.push_back({"IDispatch", IID_IDispatch});
  return known;
}

}  // namespace

// Collects the interfaces once, then creates each coclass and queries it for all of them. A class
// that cannot be created is reported on standard error and gets no entry in out; the loop goes on,
// and the exit code is kExitFailed if there was any such class.
int ListClasses(std::ostream& out) {
  zyvo::ComPtr<ITypeLib> library;
  const std::u16string path = zyvo::Utf8ToUtf16(ComponentLibraryPath());
  HRESULT hr = LoadTypeLib(path.c_str(), library.GetAddressOf());
  if (FAILED(hr)) return ReportFailure("loading the type library", hr);
  const std::vector<NamedInterface> known = KnownInterfaces(library.Get());
  int failures = 0;
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    zyvo::ComPtr<ITypeInfo> info;
    if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS ||
        FAILED(library->GetTypeInfo(i, info.GetAddressOf())))
      continue;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) continue;
    // Copied because the attributes are released on the next line, while the identifier is needed
    // for creation and printing.
    const CLSID clsid = attr->guid;
    info->ReleaseTypeAttr(attr);
    zyvo::ComPtr<IUnknown> object;
    hr = zyvo::CreateInstance(clsid, &object);
    if (FAILED(hr)) {
      ReportFailure("creating " + TypeName(info.Get()), hr);
      ++failures;
      continue;
    }
    out << RegisteredProgId(clsid) << "  " << Braced(clsid) << "\n   ";
    for (const NamedInterface& candidate : known) {
      // A new pointer for each candidate releases the reference from a successful query before the
      // next one is asked.
      zyvo::ComPtr<IUnknown> answered;
      if (SUCCEEDED(object->QueryInterface(candidate.iid, answered.ReleaseAndGetVoidAddressOf())))
        out << " " << candidate.name;
    }
    out << "\n";
  }
  return failures ? kExitFailed : kExitOk;
}

const Command kClassesCommand = {
    "classes",
    "usage: mivora classes\n  Creates every class of the library by its class identifier and lists its ProgID,\n"
    "  class identifier and the interfaces it answers.\n",
    "create every class and list what it answers", [](const std::vector<std::string>& words) {
      // The Args object serves only to check: any option or positional word throws UsageError
      // before a class is created.
      Args(words, {}, {}).ExpectPositional(0, 0);
      return ListClasses(std::cout);
    }};

}  // namespace mivora
