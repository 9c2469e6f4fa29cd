/*
 * Keeps one table of the library's component classes, used both to look a class up by CLSID and to
 * register or unregister them. Registration chooses its root from perUserMode at the time of the
 * call, so SetPerUserRegistration has to come before it.
 */
#include "class_registration.h"

#include <atomic>
#include <string>

#include "component/class_entries.h"
#include "credential_protector.h"
#include "installed_products.h"
#include "runtime/return_if_failed.h"

namespace zyvo::components {
namespace {

std::atomic<bool> perUserMode{false};

template <class Object>
HRESULT FactoryOf(REFIID riid, void** ppv) {
  // One factory for each Object type, built on the first request and shared by later ones.
  static ComponentFactory<Object> factory;
  return factory.QueryInterface(riid, ppv);
}

const ComponentClass kClasses[] = {
    {CLSID_CredentialProtector, u"Zyvo.CredentialProtector.1", u"Zyvo Credential Protector",
     FactoryOf<CredentialProtector>},
    {CLSID_InstalledProductEnumerator, u"Zyvo.InstalledProductEnumerator.1", u"Zyvo Installed Product Enumerator",
     FactoryOf<InstalledProductEnumerator>},
};

// A class of this library as the entries it registers.
InprocClassEntry EntryOf(const ComponentClass& entry) {
  return {entry.clsid, entry.progId, entry.description, std::nullopt, false};
}

}  // namespace

// The result points into the static table, so the caller must not free it; an unknown CLSID gives
// null.
const ComponentClass* FindComponentClass(REFCLSID clsid) {
  for (const ComponentClass& entry : kClasses)
    if (IsEqualCLSID(entry.clsid, clsid)) return &entry;
  return nullptr;
}

void SetPerUserRegistration(bool perUser) { perUserMode = perUser; }

HRESULT RegisterComponentClasses() {
  const ClassesRoot classes(perUserMode);
  RETURN_IF_FAILED(classes.Status());
  // The address of a function in this library tells which file it was loaded from.
  const std::u16string libraryPath = LibraryFileOf(reinterpret_cast<const void*>(&RegisterComponentClasses));
  if (libraryPath.empty()) return E_UNEXPECTED;
  // The first failure ends the loop and is returned; classes before it stay registered.
  for (const ComponentClass& entry : kClasses)
    RETURN_IF_FAILED(RegisterInprocClass(classes, EntryOf(entry), libraryPath));
  return S_OK;
}

HRESULT UnregisterComponentClasses() {
  const ClassesRoot classes(perUserMode);
  RETURN_IF_FAILED(classes.Status());
  for (const ComponentClass& entry : kClasses) RETURN_IF_FAILED(UnregisterInprocClass(classes, EntryOf(entry)));
  return S_OK;
}

}  // namespace zyvo::components
