// The application a package is unpacked for and where: the desktop edition
// Corvel (its map application runs as "Plotra") or the product Voyel (its
// application runs as "Qx"). The target decides the default unpack folder and
// which version subfolder of a package holds its resources.
//
// The file handler's settings, per user (the key is created when missing):
//   HKEY_CURRENT_USER\Software\ZYVO\Mivora File Handler\Settings
//     PackageLocationOption (REG_DWORD)  1: unpack into PackageLocation;
//                                        anything else: the target's default folder
//     PackageLocation (REG_SZ)           the user's folder; empty counts as option 0
//     KeepDownloadFile (REG_DWORD)       non-zero: keep a package that unpacking
//                                        downloaded; 0 or absent: delete it
// Default folders: Corvel the documents folder + "/Mivora/Packages/", Voyel
// the temporary folder + "/Mivora Voyel/Layer Packages/".
//
// The installed targets come from the installed products: Corvel is installed
// when a product of code 1 is, or the shared Mivora base (code 0) whose
// installation folder holds the file "bin/pruilib.dll" (product installers
// keep that marker's name on this platform); Voyel when a product of code 4 is.
//
// Nothing is cached: every call reads the settings, the products and the
// process list afresh.
#pragma once

#include <string>
#include <string_view>

#include "MivoraFileHelper.h"

namespace mivora::packages {

inline constexpr char16_t kFileHandlerSettingsKey[] = u"Software\\ZYVO\\Mivora File Handler\\Settings";
inline constexpr char16_t kPackageLocationOptionValue[] = u"PackageLocationOption";
inline constexpr char16_t kPackageLocationValue[] = u"PackageLocation";
inline constexpr char16_t kKeepDownloadFileValue[] = u"KeepDownloadFile";

// The targets' programs, matched as the start of a running program's name.
inline constexpr char16_t kCorvelProgram[] = u"Plotra";
inline constexpr char16_t kVoyelProgram[] = u"Qx";
// Below the shared base's installation folder, the file that marks a Corvel.
inline constexpr char16_t kCorvelMarkerFile[] = u"bin/pruilib.dll";

// The unpack folder the settings give for the target (Corvel or Voyel): the
// user's PackageLocation (made when missing, whether that works or not) or
// the target's default folder; empty for any other target.
std::u16string ReadLocationSetting(zyvoPackageTargetOption target);

// The target and its unpack folder. Automatic takes Corvel while a Plotra
// runs, else Voyel while a Qx runs, else the installed Corvel, else the
// installed Voyel, and sets option to the target taken; an explicit target
// must be installed. False when the products cannot be listed, no target
// applies, or the folder is empty or neither exists nor can be made.
bool ChooseUnpackLocation(zyvoPackageTargetOption& option, std::u16string& folder);

// The version of the installed target (the automatic option chooses it as
// ChooseUnpackLocation does, without changing the caller's option) into
// targetVersion, and folder (ending in "/") moved into the version's
// subfolder when the version has one and the folder holds it ("10.0": "v10").
// Corvel's version is the first one a product of code 1, or the marked
// shared base, gives; Voyel's comes from the first product whose version
// text is "1500" ("10.0"). Nothing changes when the products cannot be listed
// or no target applies.
void DetectTargetVersion(std::u16string& folder, zyvoPackageTargetOption option, std::u16string& targetVersion);

// Whether a running process's module name starts with name, letters compared
// without regard to case ("Plotra" matches "plotra" and "Plotra-beta").
bool IsProcessRunning(std::u16string_view name);

// The KeepDownloadFile setting.
bool KeepDownloadFile();

}  // namespace mivora::packages
