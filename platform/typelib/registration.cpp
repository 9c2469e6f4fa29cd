// Registration of type libraries: the TypeLib key of a library version and the
// Interface keys of its interfaces, machine-wide or for the user.
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "registry/reg_key.h"
#include "zyvo/com_ptr.h"
#include "zyvo/guarded_call.h"
#include "zyvo/typelib.h"

namespace zyvo::typelib {
namespace {

constexpr char16_t kUserClasses[] = u"Software\\Classes";
constexpr char16_t kPlatformKey[] = u"linux64";  // the key of SYS_WIN64, the one system kind here

std::u16string Braced(REFGUID guid) {
  // A GUID in braces takes 38 characters, plus the terminating null.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

// Lowercase digits without prefix or leading zeros: 1033 gives "409" and 0 gives "0".
std::u16string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Both parts are hexadecimal, so major 1 and minor 10 give "1.a". Registration and removal both
// build their keys from this text, so a change of form would leave existing registrations
// unreachable.
std::u16string VersionText(WORD major, WORD minor) { return Hex(major) + u"." + Hex(minor); }

// Folds only A to Z, which is enough for the hexadecimal versions and the fixed key names compared
// here.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// One interface of the library, from which RegistrationValues makes an Interface key with its
// subkeys.
struct InterfaceEntry {
  GUID iid;
  std::u16string name;
};

// What registration writes about a library, read through its ITypeLib.
struct LibraryEntries {
  GUID libraryId;
  WORD majorVersion;
  WORD minorVersion;
  LCID lcid;
  std::u16string description;
  std::vector<InterfaceEntry> interfaces;
};

// Reads the id and name of one type. The attributes go back to the type as soon as the guid is
// copied, so the later failure return has nothing left to release.
HRESULT ReadInterface(ITypeLib* library, UINT index, InterfaceEntry* entry) {
  ComPtr<ITypeInfo> type;
  HRESULT hr = library->GetTypeInfo(index, type.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  TYPEATTR* attributes = nullptr;
  if (FAILED(hr = type->GetTypeAttr(&attributes))) return hr;
  entry->iid = attributes->guid;
  type->ReleaseTypeAttr(attributes);
  Bstr name;
  if (FAILED(hr = type->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr))) return hr;
  entry->name = name.View();
  return S_OK;
}

// Gathers all that registration needs before the first registry access, so a library that cannot
// be read leaves the registry unchanged.
HRESULT ReadLibrary(ITypeLib* library, LibraryEntries* entries) {
  TLIBATTR* attributes = nullptr;
  HRESULT hr = library->GetLibAttr(&attributes);
  if (FAILED(hr)) return hr;
  entries->libraryId = attributes->guid;
  entries->majorVersion = attributes->wMajorVerNum;
  entries->minorVersion = attributes->wMinorVerNum;
  entries->lcid = attributes->lcid;
  library->ReleaseTLibAttr(attributes);

  Bstr name, help;
  if (FAILED(hr = library->GetDocumentation(-1, name.Out(), help.Out(), nullptr, nullptr))) return hr;
  // The library's help string is the preferred description; its name stands in when there is none.
  entries->description = help.Empty() ? name.View() : help.View();

  const UINT count = library->GetTypeInfoCount();
  for (UINT index = 0; index < count; ++index) {
    TYPEKIND kind;
    if (FAILED(hr = library->GetTypeInfoType(index, &kind))) return hr;
    // Classes and enumerations get no keys of their own.
    if (kind != TKIND_INTERFACE) continue;
    InterfaceEntry entry;
    if (FAILED(hr = ReadInterface(library, index, &entry))) return hr;
    entries->interfaces.push_back(std::move(entry));
  }
  return S_OK;
}

// One string value to write: the default value of a key when name is empty.
struct ValueEntry {
  std::u16string path;
  // A view, so its text must outlive the entry; the names used in RegistrationValues are literals.
  std::u16string_view name;
  std::u16string data;
};

// Lays out the values with paths relative to a classes root, so the same list serves both scopes.
// For version 1.0 and lcid 0 the file path goes to TypeLib\{id}\1.0\0\linux64, while FLAGS and
// HELPDIR sit beside the locale key, directly below 1.0. A null helpDir is written as an empty
// text.
std::vector<ValueEntry> RegistrationValues(const LibraryEntries& library, LPCOLESTR fullPath, LPCOLESTR helpDir) {
  const std::u16string libraryId = Braced(library.libraryId);
  const std::u16string version = VersionText(library.majorVersion, library.minorVersion);
  const std::u16string versionKey = u"TypeLib\\" + libraryId + u"\\" + version;
  const std::u16string proxyStub = Braced(CLSID_PSOAInterface);
  std::vector<ValueEntry> values = {
      {versionKey, u"", library.description},
      {versionKey + u"\\" + Hex(library.lcid) + u"\\" + kPlatformKey, u"", fullPath},
      {versionKey + u"\\FLAGS", u"", u"0"},
      {versionKey + u"\\HELPDIR", u"", helpDir ? helpDir : u""},
  };
  for (const InterfaceEntry& entry : library.interfaces) {
    const std::u16string interfaceKey = u"Interface\\" + Braced(entry.iid);
    values.push_back({interfaceKey, u"", entry.name});
    values.push_back({interfaceKey + u"\\ProxyStubClsid", u"", proxyStub});
    values.push_back({interfaceKey + u"\\ProxyStubClsid32", u"", proxyStub});
    // OwnedBy reads these two values back to decide whether an interface belongs to the library
    // being removed, so both sides must agree on their names and form.
    values.push_back({interfaceKey + u"\\TypeLib", u"", libraryId});
    values.push_back({interfaceKey + u"\\TypeLib", u"Version", version});
  }
  return values;
}

enum class Scope { Machine, User };

// Writes the values in list order and returns at the first failure; the values written before it
// stay. Keys are created as needed, so registering the same library again writes over the same
// places.
HRESULT Register(Scope scope, ITypeLib* library, LPCOLESTR fullPath, LPCOLESTR helpDir) {
  if (!library || !fullPath) return E_INVALIDARG;
  LibraryEntries entries;
  const HRESULT hr = ReadLibrary(library, &entries);
  if (FAILED(hr)) return hr;
  // Machine-wide registration goes through HKEY_CLASSES_ROOT, which writes to
  // the machine's side; the user's goes to the user's own Software\Classes.
  RegKey userClasses;
  HKEY root = HKEY_CLASSES_ROOT;
  if (scope == Scope::User) {
    userClasses = RegKey::Create(HKEY_CURRENT_USER, kUserClasses);
    if (!userClasses) return HRESULT_FROM_WIN32(userClasses.error());
    // root only borrows this handle, which is why userClasses is declared outside the branch: it
    // has to stay open through the loop below.
    root = userClasses.get();
  }
  for (const ValueEntry& value : RegistrationValues(entries, fullPath, helpDir)) {
    RegKey key = RegKey::Create(root, value.path);
    if (!key || key.WriteString(value.name, value.data) != ERROR_SUCCESS) return HRESULT_FROM_WIN32(key.error());
  }
  return S_OK;
}

// Whether the key has subkeys other than the named ones; a missing key has none.
LONG HasOtherSubkeys(HKEY root, const std::u16string& path, std::initializer_list<std::u16string_view> ignored,
                     bool* has) {
  *has = false;
  const RegKey key = RegKey::Open(root, path);
  if (key.error() == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (!key) return key.error();
  const std::vector<std::u16string> names = key.SubkeyNames();
  // SubkeyNames reports a failure through the key's error, so an empty list alone does not prove
  // that there are no subkeys.
  if (key.error() != ERROR_SUCCESS) return key.error();
  for (const std::u16string& name : names) {
    bool listed = false;
    for (std::u16string_view other : ignored) listed = listed || EqualIgnoringCase(name, other);
    if (!listed) *has = true;
  }
  return ERROR_SUCCESS;
}

// Whether the TypeLib key of an interface names this library and version.
bool OwnedBy(HKEY interfaces, const std::u16string& name, const GUID& libraryId, const std::u16string& version) {
  const RegKey owner = RegKey::Open(interfaces, name + u"\\TypeLib");
  // An interface key without a TypeLib subkey names no library, so it is kept.
  if (!owner) return false;
  const auto ownerLibrary = owner.ReadString(u"");
  const auto ownerVersion = owner.ReadString(u"Version");
  GUID ownerId;
  // The ids are compared as GUIDs, not as text, so the letter case of the stored id does not
  // matter. A missing or unreadable id counts as not owned, which keeps the interface key.
  if (!ownerLibrary || FAILED(CLSIDFromString(ownerLibrary->c_str(), &ownerId)) || ownerId != libraryId)
    return false;
  // The version has to match too: after another version of the same library has registered the
  // interface, the key names that version and must survive the removal of this one.
  return ownerVersion && EqualIgnoringCase(*ownerVersion, version);
}

// Removes the Interface keys whose TypeLib names this library and version.
LONG RemoveInterfaces(HKEY root, const GUID& libraryId, const std::u16string& version) {
  const RegKey interfaces = RegKey::Open(root, u"Interface");
  if (interfaces.error() == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (!interfaces) return interfaces.error();
  // All names are collected before the first deletion, because deleting keys in the middle of an
  // enumeration would shift the remaining ones.
  const std::vector<std::u16string> names = interfaces.SubkeyNames();
  if (interfaces.error() != ERROR_SUCCESS) return interfaces.error();
  for (const std::u16string& name : names) {
    if (!OwnedBy(interfaces.get(), name, libraryId, version)) continue;
    if (const LONG error = DeleteTreeIfPresent(interfaces.get(), name); error != ERROR_SUCCESS) return error;
  }
  return ERROR_SUCCESS;
}

// Works outwards from the platform key to the locale, version and library keys, deleting each
// outer key only when nothing else is registered below it. Example: with locales 0 and 409 under
// version 1.0, removing lcid 0 deletes 1.0\0 and then stops, because "409" is neither FLAGS nor
// HELPDIR. Removing lcid 0x409 afterwards takes the whole version with it.
LONG RemoveRegistration(HKEY root, const GUID& libraryId, WORD major, WORD minor, LCID lcid) {
  const std::u16string libraryKey = u"TypeLib\\" + Braced(libraryId);
  const std::u16string version = VersionText(major, minor);
  const std::u16string versionKey = libraryKey + u"\\" + version;
  const std::u16string localeKey = versionKey + u"\\" + Hex(lcid);
  bool inUse = false;
  LONG error = DeleteTreeIfPresent(root, localeKey + u"\\" + kPlatformKey);
  // The locale key stays while it holds the key of another platform.
  if (error == ERROR_SUCCESS) error = HasOtherSubkeys(root, localeKey, {}, &inUse);
  if (error == ERROR_SUCCESS && !inUse) error = DeleteTreeIfPresent(root, localeKey);
  // Every subkey of a version but these two is a locale that is still registered.
  if (error == ERROR_SUCCESS) error = HasOtherSubkeys(root, versionKey, {u"FLAGS", u"HELPDIR"}, &inUse);
  // Stopping at a version that is still in use is a success: error is ERROR_SUCCESS in that case.
  if (error != ERROR_SUCCESS || inUse) return error;
  if ((error = DeleteTreeIfPresent(root, versionKey)) != ERROR_SUCCESS) return error;
  // Interface keys record a version but no locale, so they may go only once the last locale of the
  // version is gone.
  if ((error = RemoveInterfaces(root, libraryId, version)) != ERROR_SUCCESS) return error;
  // Other versions of the library are subkeys here, and any of them keeps the library key.
  if ((error = HasOtherSubkeys(root, libraryKey, {}, &inUse)) != ERROR_SUCCESS || inUse) return error;
  return DeleteTreeIfPresent(root, libraryKey);
}

HRESULT Unregister(Scope scope, REFGUID libraryId, WORD major, WORD minor, LCID lcid, SYSKIND syskind) {
  // Registration writes the platform key of SYS_WIN64 alone, so there is no entry of another
  // system kind to remove.
  if (syskind != SYS_WIN64) return E_INVALIDARG;
  // Machine-wide, removal works in the machine's own Software\Classes:
  // HKEY_CLASSES_ROOT also shows the user's keys, which would make the
  // machine's registration look still in use.
  const RegKey root = RegKey::Open(scope == Scope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kUserClasses);
  if (root.error() == ERROR_FILE_NOT_FOUND) return S_OK;  // no classes at all: nothing registered
  if (!root) return HRESULT_FROM_WIN32(root.error());
  // HRESULT_FROM_WIN32 turns ERROR_SUCCESS into S_OK, so success needs no case of its own.
  return HRESULT_FROM_WIN32(RemoveRegistration(root.get(), libraryId, major, minor, lcid));
}

}  // namespace
}  // namespace zyvo::typelib

namespace typelib = zyvo::typelib;
using zyvo::GuardedCall;
using typelib::Scope;

// The strings and lists built underneath can throw when memory runs out, so the four exported
// functions run their work inside GuardedCall.
ZYVO_API HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
  return GuardedCall([&] { return typelib::Register(Scope::Machine, ptlib, szFullPath, szHelpDir); });
}

ZYVO_API HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
  return GuardedCall([&] { return typelib::Register(Scope::User, ptlib, szFullPath, szHelpDir); });
}

ZYVO_API HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind) {
  return GuardedCall([&] { return typelib::Unregister(Scope::Machine, libID, wVerMajor, wVerMinor, lcid, syskind); });
}

ZYVO_API HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wMajorVerNum, WORD wMinorVerNum, LCID lcid,
                                          SYSKIND syskind) {
  return GuardedCall([&] { return typelib::Unregister(Scope::User, libID, wMajorVerNum, wMinorVerNum, lcid, syskind); });
}
