#include "packages/package_target.h"

#include <optional>
#include <vector>

#include "folders/known_folders.h"
#include "packages/file_utilities.h"
#include "packages/installed_products.h"
#include "packages/no_case.h"
#include "process/process_list.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

constexpr LONG kSharedBaseCode = 0;
constexpr LONG kCorvelCode = 1;
constexpr LONG kVoyelCode = 4;

// The target versions that have a subfolder of their own in a package.
struct VersionSubfolder {
  std::u16string_view version;
  std::u16string_view subfolder;
};
constexpr VersionSubfolder kVersionSubfolders[] = {{u"10.0", u"v10"}};

zyvo::RegKey SettingsKey() { return zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kFileHandlerSettingsKey)); }

bool IsMarkedSharedBase(const InstalledProduct& product) {
  return product.code == kSharedBaseCode && FileExists(JoinPath(product.installFolder, kCorvelMarkerFile));
}

struct InstalledTargets {
  bool corvel = false;
  bool voyel = false;
};

InstalledTargets TargetsOf(const std::vector<InstalledProduct>& products) {
  InstalledTargets installed;
  for (const InstalledProduct& product : products) {
    if (product.code == kCorvelCode || IsMarkedSharedBase(product)) installed.corvel = true;
    if (product.code == kVoyelCode) installed.voyel = true;
  }
  return installed;
}

// The automatic choice: a running target first, then an installed one.
std::optional<zyvoPackageTargetOption> AutomaticTarget(const InstalledTargets& installed) {
  if (IsProcessRunning(kCorvelProgram)) return zyvoPackageTargetOptionCorvel;
  if (IsProcessRunning(kVoyelProgram)) return zyvoPackageTargetOptionVoyel;
  if (installed.corvel) return zyvoPackageTargetOptionCorvel;
  if (installed.voyel) return zyvoPackageTargetOptionVoyel;
  return std::nullopt;
}

// The version a product gives the target; empty when it gives none.
std::u16string VersionFrom(const InstalledProduct& product, zyvoPackageTargetOption target) {
  if (target == zyvoPackageTargetOptionCorvel)
    return product.code == kCorvelCode || IsMarkedSharedBase(product) ? product.version : u"";
  // Voyel's releases 900 and 1200 have no version of their own in packages.
  return product.version == u"1500" ? u"10.0" : u"";
}

bool FolderIsThereOrMade(const std::u16string& folder) {
  return FolderExists(folder) || zyvo::folders::EnsureFolder(zyvo::Utf16ToUtf8(folder), 0777);
}

}  // namespace

std::u16string ReadLocationSetting(zyvoPackageTargetOption target) {
  // 1. The option counts only with a folder to go with it.
  const zyvo::RegKey key = SettingsKey();
  DWORD option = key ? key.ReadDword(kPackageLocationOptionValue).value_or(0) : 0;
  const std::u16string location = key ? key.ReadString(kPackageLocationValue).value_or(u"") : u"";
  if (location.empty()) option = 0;

  // 2. The user's folder, made when it is missing.
  if (option == 1) {
    FolderIsThereOrMade(location);
    return location;
  }
  // 3. The target's default folder.
  if (target == zyvoPackageTargetOptionCorvel)
    return JoinPath(zyvo::Utf8ToUtf16(zyvo::folders::Documents()), u"Mivora/Packages/");
  if (target == zyvoPackageTargetOptionVoyel)
    return JoinPath(zyvo::Utf8ToUtf16(zyvo::folders::Temporary()), u"Mivora Voyel/Layer Packages/");
  return u"";
}

bool ChooseUnpackLocation(zyvoPackageTargetOption& option, std::u16string& folder) {
  // 1. The installed targets.
  std::vector<InstalledProduct> products;
  if (FAILED(ListInstalledProducts(products))) return false;
  const InstalledTargets installed = TargetsOf(products);

  // 2. The target to use.
  std::optional<zyvoPackageTargetOption> target;
  switch (option) {
    case zyvoPackageTargetOptionAutomatic:
      target = AutomaticTarget(installed);
      if (!target) return false;
      option = *target;
      break;
    case zyvoPackageTargetOptionCorvel:
      if (!installed.corvel) return false;
      target = option;
      break;
    case zyvoPackageTargetOptionVoyel:
      if (!installed.voyel) return false;
      target = option;
      break;
    default:
      return false;
  }

  // 3. and 4. Its folder, which must be there or be made.
  folder = ReadLocationSetting(*target);
  return !folder.empty() && FolderIsThereOrMade(folder);
}

void DetectTargetVersion(std::u16string& folder, zyvoPackageTargetOption option, std::u16string& targetVersion) {
  // 1. The installed targets.
  std::vector<InstalledProduct> products;
  if (FAILED(ListInstalledProducts(products))) return;

  // 2. and 3. The target whose version is wanted.
  zyvoPackageTargetOption target = option;
  if (option == zyvoPackageTargetOptionAutomatic) {
    const std::optional<zyvoPackageTargetOption> automatic = AutomaticTarget(TargetsOf(products));
    if (!automatic) return;
    target = *automatic;
  }
  if (target != zyvoPackageTargetOptionCorvel && target != zyvoPackageTargetOptionVoyel) return;

  // 4. and 5. The first version a product gives it.
  std::u16string version;
  for (const InstalledProduct& product : products) {
    version = VersionFrom(product, target);
    if (!version.empty()) break;
  }
  targetVersion = version;

  // 6. The version's own subfolder of the package, when it has one there.
  for (const VersionSubfolder& row : kVersionSubfolders) {
    if (row.version != version) continue;
    const std::u16string subfolder = JoinPath(folder, row.subfolder) + u"/";
    if (FolderExists(subfolder)) folder = subfolder;
  }
}

bool IsProcessRunning(std::u16string_view name) {
  for (const zyvo::process::RunningProcess& process : zyvo::process::ListProcesses())
    if (StartsWithNoCase(zyvo::Utf8ToUtf16(process.moduleName), name)) return true;
  return false;
}

bool KeepDownloadFile() {
  const zyvo::RegKey key = SettingsKey();
  return key && key.ReadDword(kKeepDownloadFileValue).value_or(0) != 0;
}

}  // namespace mivora::packages
