/*
 * Writes and removes the registry entries of in-process classes through ClassesRoot, which puts
 * the same relative paths below either the machine-wide or the per-user root. Registry codes
 * become HRESULTs at that layer, so the two registration functions merely pass on the first
 * failure. Check Status before writing, because the constructor cannot return a failure to create
 * the per-user root.
 */
#include "component/class_entries.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "runtime/return_if_failed.h"
#include "runtime/utf.h"

namespace zyvo {
namespace {

// The version-independent ProgID: the ProgID without its trailing ".1".
std::u16string VersionIndependent(std::u16string_view progId) {
  // Cuts at the last dot, so "App.List.1" gives "App.List"; without a dot rfind returns npos and
  // the whole name stays.
  return std::u16string(progId.substr(0, progId.rfind(u'.')));
}

}  // namespace

std::u16string BracedGuid(REFGUID guid) {
  // The braced form has 38 characters, and the terminating null makes 39.
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

std::u16string LibraryFileOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  // When realpath fails, the name as the loader knows it is used unresolved.
  return Utf8ToUtf16(realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
}

ClassesRoot::ClassesRoot(bool perUser)
    : perUser_(perUser), userClasses_(perUser ? RegKey::Create(HKEY_CURRENT_USER, u"Software\\Classes") : RegKey()) {}

HRESULT ClassesRoot::Status() const {
  return perUser_ && !userClasses_ ? HRESULT_FROM_WIN32(userClasses_.error()) : S_OK;
}

HRESULT ClassesRoot::SetValue(const std::u16string& path, std::u16string_view name, std::u16string_view data) const {
  RegKey key = RegKey::Create(Root(), path, KEY_WRITE);
  // A key that could not be created reports its own error; otherwise the result of the write
  // counts. Code 0 becomes S_OK.
  return HRESULT_FROM_WIN32(key ? key.WriteString(name, data) : key.error());
}

HRESULT ClassesRoot::CreateEmpty(const std::u16string& path) const {
  const RegKey key = RegKey::Create(Root(), path, KEY_WRITE);
  return HRESULT_FROM_WIN32(key.error());
}

HRESULT ClassesRoot::RemoveTree(const std::u16string& path) const {
  return HRESULT_FROM_WIN32(DeleteTreeIfPresent(Root(), path));
}

// Nothing is rolled back: when a write fails, the entries made before it stay.
HRESULT RegisterInprocClass(const ClassesRoot& classes, const InprocClassEntry& entry,
                            std::u16string_view libraryPath) {
  const std::u16string progId(entry.progId), independent = VersionIndependent(entry.progId);
  const std::u16string clsid = BracedGuid(entry.clsid), classKey = u"CLSID\\" + clsid;
  RETURN_IF_FAILED(classes.SetDefault(progId, entry.description));
  RETURN_IF_FAILED(classes.SetDefault(progId + u"\\CLSID", clsid));
  RETURN_IF_FAILED(classes.SetDefault(independent, entry.description));
  RETURN_IF_FAILED(classes.SetDefault(independent + u"\\CLSID", clsid));
  RETURN_IF_FAILED(classes.SetDefault(independent + u"\\CurVer", progId));
  RETURN_IF_FAILED(classes.SetDefault(classKey, entry.description));
  RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\ProgID", progId));
  RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\VersionIndependentProgID", independent));
  RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\InprocServer32", libraryPath));
  RETURN_IF_FAILED(classes.SetValue(classKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment"));
  if (entry.typeLibrary) RETURN_IF_FAILED(classes.SetDefault(classKey + u"\\TypeLib", BracedGuid(*entry.typeLibrary)));
  if (entry.programmable) RETURN_IF_FAILED(classes.CreateEmpty(classKey + u"\\Programmable"));
  return S_OK;
}

// Only the identifiers matter here, so the entry's description and library need not match what was
// registered. Since absent keys are accepted, a removal that stopped halfway can be run again.
HRESULT UnregisterInprocClass(const ClassesRoot& classes, const InprocClassEntry& entry) {
  RETURN_IF_FAILED(classes.RemoveTree(std::u16string(entry.progId)));
  RETURN_IF_FAILED(classes.RemoveTree(VersionIndependent(entry.progId)));
  return classes.RemoveTree(u"CLSID\\" + BracedGuid(entry.clsid));
}

}  // namespace zyvo
