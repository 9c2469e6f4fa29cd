// The registration entries of an in-process class, as every server library of
// the project writes and removes them:
//   PROGID.1              default: description; CLSID: {clsid}
//   PROGID                default: description; CLSID: {clsid}; CurVer: PROGID.1
//   CLSID\{clsid}         default: description; ProgID; VersionIndependentProgID;
//                         InprocServer32 (default: the library's full path,
//                         ThreadingModel "Apartment"); optional TypeLib and an
//                         empty Programmable key.
// They go below HKEY_CLASSES_ROOT, or below HKEY_CURRENT_USER\Software\Classes
// for a per-user registration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "registry/reg_key.h"
#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo {

struct InprocClassEntry {
  const CLSID& clsid;
  std::u16string_view progId;  // version-dependent, ending in ".1"
  std::u16string_view description;
  std::optional<GUID> typeLibrary;  // written as the TypeLib key when given
  bool programmable = false;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
ZYVO_INTERNAL std::u16string BracedGuid(REFGUID guid);

// The full path of the loaded library that holds address (symbolic links
// resolved); empty when it cannot be found.
ZYVO_INTERNAL std::u16string LibraryFileOf(const void* address);

// The root that a registration writes below: HKEY_CLASSES_ROOT, or
// HKEY_CURRENT_USER\Software\Classes (created) for a per-user registration.
// Results are HRESULT_FROM_WIN32 of the registry's codes.
class ZYVO_INTERNAL ClassesRoot {
 public:
  explicit ClassesRoot(bool perUser);

  HRESULT Status() const;
  // Creates the key and sets one of its string values (the default value for an empty name).
  HRESULT SetValue(const std::u16string& path, std::u16string_view name, std::u16string_view data) const;
  HRESULT SetDefault(const std::u16string& path, std::u16string_view data) const { return SetValue(path, u"", data); }
  HRESULT CreateEmpty(const std::u16string& path) const;
  // Removes a key with everything below it; a key that is not there is fine.
  HRESULT RemoveTree(const std::u16string& path) const;

 private:
  HKEY Root() const { return perUser_ ? userClasses_.get() : HKEY_CLASSES_ROOT; }

  bool perUser_;
  RegKey userClasses_;
};

// The first failing write stops them and its code is returned.
ZYVO_INTERNAL HRESULT RegisterInprocClass(const ClassesRoot& classes, const InprocClassEntry& entry,
                                          std::u16string_view libraryPath);
ZYVO_INTERNAL HRESULT UnregisterInprocClass(const ClassesRoot& classes, const InprocClassEntry& entry);

}  // namespace zyvo
