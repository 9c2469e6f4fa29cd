#include "class_registration.h"

#include <dlfcn.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>

#include "credential_protector.h"
#include "installed_products.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"

namespace zyvo::components {
namespace {

std::atomic<bool> perUserMode{false};

template <class Object>
HRESULT FactoryOf(REFIID riid, void** ppv) {
  static ComponentFactory<Object> factory;
  return factory.QueryInterface(riid, ppv);
}

const ComponentClass kClasses[] = {
    {CLSID_CredentialProtector, u"Zyvo.CredentialProtector.1", u"Zyvo Credential Protector",
     FactoryOf<CredentialProtector>},
    {CLSID_InstalledProductEnumerator, u"Zyvo.InstalledProductEnumerator.1", u"Zyvo Installed Product Enumerator",
     FactoryOf<InstalledProductEnumerator>},
};

std::u16string Braced(REFGUID guid) {
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

std::u16string LibraryPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LibraryPath), &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  return Utf8ToUtf16(realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
}

class ClassesRoot {
 public:
  ClassesRoot()
      : perUser_(perUserMode ? RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(u"Software\\Classes"))
                             : RegKey()) {}

  HRESULT Status() const { return perUserMode && !perUser_ ? HRESULT_FROM_WIN32(perUser_.error()) : S_OK; }

  // Creates the key and sets a string value (the default value for an empty name).
  HRESULT Set(const std::u16string& path, std::u16string_view name, std::u16string_view data) {
    RegKey key = RegKey::Create(Root(), path, KEY_WRITE);
    return HRESULT_FROM_WIN32(key ? key.WriteString(name, data) : key.error());
  }
  HRESULT RemoveTree(const std::u16string& path) {
    const LONG error = RegDeleteTree(Root(), path.c_str());
    return error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
  }

 private:
  HKEY Root() const { return perUserMode ? perUser_.get() : HKEY_CLASSES_ROOT; }
  RegKey perUser_;
};

std::u16string VersionIndependent(const std::u16string& progId) { return progId.substr(0, progId.rfind(u'.')); }

#define RETURN_IF_FAILED(expression)  \
  do {                                \
    const HRESULT hr_ = (expression); \
    if (FAILED(hr_)) return hr_;      \
  } while (false)

HRESULT RegisterClass(ClassesRoot& classes, const ComponentClass& entry, const std::u16string& libraryPath) {
  const std::u16string progId = entry.progId, independent = VersionIndependent(progId);
  const std::u16string clsid = Braced(entry.clsid), classKey = u"CLSID\\" + clsid;
  RETURN_IF_FAILED(classes.Set(progId, {}, entry.description));
  RETURN_IF_FAILED(classes.Set(progId + u"\\CLSID", {}, clsid));
  RETURN_IF_FAILED(classes.Set(independent, {}, entry.description));
  RETURN_IF_FAILED(classes.Set(independent + u"\\CLSID", {}, clsid));
  RETURN_IF_FAILED(classes.Set(independent + u"\\CurVer", {}, progId));
  RETURN_IF_FAILED(classes.Set(classKey, {}, entry.description));
  RETURN_IF_FAILED(classes.Set(classKey + u"\\ProgID", {}, progId));
  RETURN_IF_FAILED(classes.Set(classKey + u"\\VersionIndependentProgID", {}, independent));
  RETURN_IF_FAILED(classes.Set(classKey + u"\\InprocServer32", {}, libraryPath));
  return classes.Set(classKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment");
}

HRESULT UnregisterClass(ClassesRoot& classes, const ComponentClass& entry) {
  const std::u16string progId = entry.progId;
  RETURN_IF_FAILED(classes.RemoveTree(progId));
  RETURN_IF_FAILED(classes.RemoveTree(VersionIndependent(progId)));
  return classes.RemoveTree(u"CLSID\\" + Braced(entry.clsid));
}

}  // namespace

const ComponentClass* FindComponentClass(REFCLSID clsid) {
  for (const ComponentClass& entry : kClasses)
    if (IsEqualCLSID(entry.clsid, clsid)) return &entry;
  return nullptr;
}

void SetPerUserRegistration(bool perUser) { perUserMode = perUser; }

HRESULT RegisterComponentClasses() {
  ClassesRoot classes;
  RETURN_IF_FAILED(classes.Status());
  const std::u16string libraryPath = LibraryPath();
  if (libraryPath.empty()) return E_UNEXPECTED;
  for (const ComponentClass& entry : kClasses) RETURN_IF_FAILED(RegisterClass(classes, entry, libraryPath));
  return S_OK;
}

HRESULT UnregisterComponentClasses() {
  ClassesRoot classes;
  RETURN_IF_FAILED(classes.Status());
  for (const ComponentClass& entry : kClasses) RETURN_IF_FAILED(UnregisterClass(classes, entry));
  return S_OK;
}

}  // namespace zyvo::components
