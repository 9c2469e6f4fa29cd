/*
 * Writes and removes the registry entries through which COM finds the library: the AppID, the keys
 * of each ClassTable row and the type library. The process-wide flag perUserMode chooses between
 * HKEY_CLASSES_ROOT and the current user's Software\Classes. ClassesRoot applies that choice to
 * the key steps, while the type library steps pick the matching system call themselves.
 * RegisterServer and UnregisterServer run the steps in order and return the first failure without
 * undoing earlier steps.
 */
#include "frame/registration.h"

#include <atomic>
#include <string>

#include "MivoraFileHelper.h"
#include "frame/class_table.h"
#include "frame/library_file.h"
#include "zyvo/locale.h"
#include "typelib/help_directory.h"
#include "registry/reg_key.h"
#include "zyvo/com_ptr.h"
#include "zyvo/typelib.h"

namespace mivora::frame {
namespace {

constexpr GUID kAppId = {0x77C0788F, 0x2BB0, 0x4381, {0xBC, 0xFA, 0x59, 0x3A, 0x2E, 0x2A, 0x60, 0xFA}};
constexpr char16_t kAppName[] = u"MivoraFileHelper";
constexpr char16_t kAppIdAlias[] = u"AppID\\MivoraFileHelper.DLL";

// Read afresh at each use, so it must not change during a registration: a ClassesRoot built in
// machine-wide mode has no per-user key to write below.
std::atomic<bool> perUserMode{false};

std::u16string Braced(REFGUID guid) {
  // A GUID in braces takes 38 characters (32 digits, four hyphens, two braces); the 39th place is
  // for the terminating null.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

// The version-independent ProgID: the ProgID without its trailing ".1".
std::u16string VersionIndependent(const std::u16string& progId) {
  // Cutting at the last dot turns "MivoraFileHelper.StringList.1" into
  // "MivoraFileHelper.StringList".
  return progId.substr(0, progId.rfind(u'.'));
}

// Runs a step under the system default thread locale, restoring the caller's.
class SystemLocaleScope {
 public:
  // The locale belongs to the caller's thread, so the destructor puts it back on early returns as
  // well.
  SystemLocaleScope() : saved_(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
  ~SystemLocaleScope() { SetThreadLocale(saved_); }

 private:
  LCID saved_;
};

// The keys that registration directs at HKEY_CLASSES_ROOT, or their per-user
// place; keys are written below it by relative path.
class ClassesRoot {
 public:
  ClassesRoot()
      : perUser_(perUserMode ? zyvo::RegKey::Create(HKEY_CURRENT_USER, u"Software\\Classes") : zyvo::RegKey()) {}

  // The constructor cannot return an HRESULT, so callers ask here before the first write;
  // machine-wide mode opens no key and has nothing to report.
  HRESULT Status() const { return perUserMode && !perUser_ ? HRESULT_FROM_WIN32(perUser_.error()) : S_OK; }

  // Creates the key and sets one of its values (the default value for an empty name).
  HRESULT SetValue(const std::u16string& path, std::u16string_view name, const std::u16string& data) {
    zyvo::RegKey key = zyvo::RegKey::Create(Root(), path, KEY_WRITE);
    return HRESULT_FROM_WIN32(key ? key.WriteString(name, data) : key.error());
  }
  HRESULT SetDefault(const std::u16string& path, const std::u16string& data) { return SetValue(path, u"", data); }

  HRESULT CreateEmpty(const std::u16string& path) {
    const zyvo::RegKey key = zyvo::RegKey::Create(Root(), path, KEY_WRITE);
    return HRESULT_FROM_WIN32(key.error());
  }

  // Removes a key with everything below it; a key that is not there is fine.
  HRESULT RemoveTree(const std::u16string& path) {
    const LONG error = RegDeleteTree(Root(), path.c_str());
    return error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
  }

 private:
  HKEY Root() const { return perUserMode ? perUser_.get() : HKEY_CLASSES_ROOT; }

  zyvo::RegKey perUser_;
};

// The do/while wrapper makes the macro a single statement that can stand under an if or for
// without braces, and hr_ keeps the expression from being evaluated twice.
#define RETURN_IF_FAILED(expression)        \
  do {                                      \
    const HRESULT hr_ = (expression);       \
    if (FAILED(hr_)) return hr_;            \
  } while (false)

HRESULT RegisterAppId(ClassesRoot& classes) {
  RETURN_IF_FAILED(classes.SetDefault(u"AppID\\" + Braced(kAppId), kAppName));
  return classes.SetValue(kAppIdAlias, u"AppID", Braced(kAppId));
}

HRESULT UnregisterAppId(ClassesRoot& classes) {
  RETURN_IF_FAILED(classes.RemoveTree(kAppIdAlias));
  return classes.RemoveTree(u"AppID\\" + Braced(kAppId));
}

// Links the names in both directions: "MivoraFileHelper.StringList" gets CurVer
// "MivoraFileHelper.StringList.1", both ProgIDs name the CLSID, and the CLSID key names both
// ProgIDs.
HRESULT RegisterClass(ClassesRoot& classes, const ClassEntry& entry, const std::u16string& libraryPath) {
  const std::u16string progId = entry.progId, independent = VersionIndependent(progId);
  const std::u16string clsid = Braced(entry.clsid), classKey = u"CLSID\\" + clsid;
  RETURN_IF_FAILED(classes.SetDefault(progId, entry.description));
  RETURN_IF_FAILED(classes.SetDefault(progId + u"\\CLSID", clsid));
  RETURN_IF_FAILED(classes.SetDefault(independent, entry.description));
  RETURN_IF_FAILED(classes.SetDefault(independent + u"\\CLSID", clsid));
  RETURN_IF_FAILED(classes.SetDefault(independent + u"\\CurVer", progId));
  RETURN_IF_FAILED(classes.SetDefault(classKey, entry.description));
  RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\ProgID", progId));
  RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\VersionIndependentProgID", independent));
  RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\InprocServer32", libraryPath));
  // Apartment makes COM keep the objects in a single-threaded apartment, which classes without
  // locks depend on.
  RETURN_IF_FAILED(classes.SetValue(classKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment"));
  RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\TypeLib", Braced(LIBID_MivoraFileHelperLib)));
  if (entry.programmable) RETURN_IF_FAILED(classes.CreateEmpty(classKey + u"\\Programmable"));
  return S_OK;
}

HRESULT UnregisterClass(ClassesRoot& classes, const ClassEntry& entry) {
  const std::u16string progId = entry.progId;
  RETURN_IF_FAILED(classes.RemoveTree(progId));
  RETURN_IF_FAILED(classes.RemoveTree(VersionIndependent(progId)));
  return classes.RemoveTree(u"CLSID\\" + Braced(entry.clsid));
}

HRESULT RegisterTypeLibrary(const std::u16string& libraryPath) {
  zyvo::ComPtr<ITypeLib> typeLib;
  HRESULT hr = LoadTypeLib(libraryPath.c_str(), typeLib.GetAddressOf());
  if (FAILED(hr)) {
    // Without a type library inside the library file, one beside it with the same base name is
    // tried: "dir/helper.dll" leads to "dir/helper.tlb".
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
  // Version 1.0, the neutral locale and SYS_WIN64 select the registration to remove, so they have
  // to agree with the attributes of the type library that was registered.
  return perUserMode ? UnRegisterTypeLibForUser(LIBID_MivoraFileHelperLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64)
                     : UnRegisterTypeLib(LIBID_MivoraFileHelperLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
}

}  // namespace

void SetPerUserRegistration(bool perUser) { perUserMode = perUser; }
bool PerUserRegistration() { return perUserMode; }

HRESULT RegisterServer() {
  SystemLocaleScope locale;
  ClassesRoot classes;
  RETURN_IF_FAILED(classes.Status());
  const std::u16string libraryPath = LibraryFilePath();
  RETURN_IF_FAILED(RegisterAppId(classes));
  for (const ClassEntry& entry : ClassTable()) RETURN_IF_FAILED(RegisterClass(classes, entry, libraryPath));
  return RegisterTypeLibrary(libraryPath);
}

HRESULT UnregisterServer() {
  SystemLocaleScope locale;
  ClassesRoot classes;
  RETURN_IF_FAILED(classes.Status());
  for (const ClassEntry& entry : ClassTable()) RETURN_IF_FAILED(UnregisterClass(classes, entry));
  RETURN_IF_FAILED(UnregisterTypeLibrary());
  // The AppID goes last, so it stays in place when a class or the type library could not be
  // removed.
  return UnregisterAppId(classes);
}

}  // namespace mivora::frame
