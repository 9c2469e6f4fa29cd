/*
 * Writes and removes the registry entries through which COM finds the library's classes and type
 * library. RegisterServer writes the application identifier, then one entry per class table row,
 * then the type library; UnregisterServer removes the classes first and the application identifier
 * last. Both stop at the first failure and leave what earlier steps did. Both read perUserMode, so
 * SetPerUserRegistration has to come before them, and a removal needs the mode its registration
 * ran in.
 */
#include "library/registration.h"

#include <atomic>
#include <string>

#include "MivoraFileHelper.h"
#include "component/class_entries.h"
#include "frame/library_file.h"
#include "library/class_table.h"
#include "runtime/return_if_failed.h"
#include "typelib/help_directory.h"
#include "zyvo/com_ptr.h"
#include "zyvo/locale.h"
#include "zyvo/typelib.h"

namespace mivora::library {
namespace {

constexpr GUID kAppId = {0x77C0788F, 0x2BB0, 0x4381, {0xBC, 0xFA, 0x59, 0x3A, 0x2E, 0x2A, 0x60, 0xFA}};
constexpr char16_t kAppName[] = u"MivoraFileHelper";
constexpr char16_t kAppIdAlias[] = u"AppID\\MivoraFileHelper.DLL";

std::atomic<bool> perUserMode{false};

// Runs a step under the system default thread locale, restoring the caller's.
class SystemLocaleScope {
 public:
  // The initializer saves the caller's locale before the body replaces it. The destructor also
  // runs when RETURN_IF_FAILED leaves a function early.
  SystemLocaleScope() : saved_(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
  ~SystemLocaleScope() { SetThreadLocale(saved_); }

 private:
  LCID saved_;
};

HRESULT RegisterAppId(const zyvo::ClassesRoot& classes) {
  RETURN_IF_FAILED(classes.SetDefault(u"AppID\\" + zyvo::BracedGuid(kAppId), kAppName));
  return classes.SetValue(kAppIdAlias, u"AppID", zyvo::BracedGuid(kAppId));
}

HRESULT UnregisterAppId(const zyvo::ClassesRoot& classes) {
  // The alias goes first, so a failure here leaves the identifier key it refers to in place.
  RETURN_IF_FAILED(classes.RemoveTree(kAppIdAlias));
  return classes.RemoveTree(u"AppID\\" + zyvo::BracedGuid(kAppId));
}

// A row of the class table as the entries it registers.
zyvo::InprocClassEntry EntryOf(const ClassEntry& row) {
  return {row.clsid, row.progId, row.description, LIBID_MivoraFileHelperLib, row.programmable};
}

HRESULT RegisterTypeLibrary(const std::u16string& libraryPath) {
  zyvo::ComPtr<ITypeLib> typeLib;
  HRESULT hr = LoadTypeLib(libraryPath.c_str(), typeLib.GetAddressOf());
  // When the library itself yields no type library, the same name with .tlb is tried: "/opt/a.so"
  // leads to "/opt/a.tlb". The path registered below is still the library's own.
  if (FAILED(hr)) {
    const std::u16string tlbPath = libraryPath.substr(0, libraryPath.rfind(u'.')) + u".tlb";
    RETURN_IF_FAILED(LoadTypeLib(tlbPath.c_str(), typeLib.ReleaseAndGetAddressOf()));
  }
  std::u16string helpDir;
  RETURN_IF_FAILED(zyvo::TypeLibHelpDirectory(typeLib.Get(), &helpDir));
  const OLECHAR* helpDirArgument = helpDir.empty() ? nullptr : helpDir.c_str();
  return perUserMode ? RegisterTypeLibForUser(typeLib.Get(), libraryPath.c_str(), helpDirArgument)
                     : RegisterTypeLib(typeLib.Get(), libraryPath.c_str(), helpDirArgument);
}

HRESULT UnregisterTypeLibrary() {
  // Removal goes by identifier, version 1.0, locale and platform without loading the type library,
  // so these must match what was registered.
  return perUserMode ? UnRegisterTypeLibForUser(LIBID_MivoraFileHelperLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64)
                     : UnRegisterTypeLib(LIBID_MivoraFileHelperLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
}

}  // namespace

void SetPerUserRegistration(bool perUser) { perUserMode = perUser; }
bool PerUserRegistration() { return perUserMode; }

HRESULT RegisterServer() {
  SystemLocaleScope locale;
  const zyvo::ClassesRoot classes(perUserMode);
  RETURN_IF_FAILED(classes.Status());
  const std::u16string libraryPath = frame::LibraryFilePath();
  RETURN_IF_FAILED(RegisterAppId(classes));
  for (const ClassEntry& entry : ClassTable())
    RETURN_IF_FAILED(zyvo::RegisterInprocClass(classes, EntryOf(entry), libraryPath));
  return RegisterTypeLibrary(libraryPath);
}

HRESULT UnregisterServer() {
  SystemLocaleScope locale;
  const zyvo::ClassesRoot classes(perUserMode);
  RETURN_IF_FAILED(classes.Status());
  for (const ClassEntry& entry : ClassTable()) RETURN_IF_FAILED(zyvo::UnregisterInprocClass(classes, EntryOf(entry)));
  RETURN_IF_FAILED(UnregisterTypeLibrary());
  return UnregisterAppId(classes);
}

}  // namespace mivora::library
