#include "updates/update_applicability.h"

#include <string>

#include "updates/installed_updates.h"
#include "updates/update_name.h"
#include "updates/version_order.h"

namespace mivora::updates {

bool IsUpdateApplicable(LONG productCode, std::u16string_view installedVersion, zyvoUpdateType filter,
                        std::u16string_view updateName) {
  // 1. The name's version and levels.
  UpdateName name;
  ParseUpdateName(updateName, name);

  // 2. A release, when releases are asked for: a newer version.
  if (name.release && (filter == zyvoUpdateTypeProduct || filter == zyvoUpdateTypeAny))
    return CompareVersions(name.version, installedVersion) > 0;

  // 3. A service pack or patch of the installed version that is not installed.
  if (name.version != installedVersion) return false;
  const std::u16string base = InstalledUpdatesKey(productCode, installedVersion);
  if (IsUpdateInstalled(base, name.version + u"_" + name.servicePack + u"_" + name.patch)) return false;
  std::u16string highest;
  FindHighestServicePack(base, highest);
  if (name.servicePack == highest) return true;
  return name.patch == u"0" && CompareVersions(name.servicePack, highest) > 0;
}

}  // namespace mivora::updates
