/*
 * Builds the registry path of a product version's updates and answers from it which updates are
 * installed; the path ends in a backslash, so that an update name can be appended as it is.
 */
#include "updates/installed_updates.h"

#include "registry/reg_key.h"
#include "updates/product_table.h"
#include "updates/update_name.h"
#include "updates/version_order.h"

namespace mivora::updates {

std::u16string InstalledUpdatesKey(LONG productCode, std::u16string_view version) {
  std::u16string key = u"Software\\ZYVO\\";
  key += ProductName(productCode);
  key += version;
  key += u"\\Updates\\";
  return key;
}

bool IsUpdateInstalled(const std::u16string& base, std::u16string_view updateName) {
  return static_cast<bool>(zyvo::RegKey::Open(HKEY_LOCAL_MACHINE, base + std::u16string(updateName), KEY_READ));
}

bool FindHighestServicePack(const std::u16string& base, std::u16string& highest) {
  highest = u"0";
  const zyvo::RegKey updates = zyvo::RegKey::Open(HKEY_LOCAL_MACHINE, base, KEY_READ);
  if (!updates) return false;
  for (const std::u16string& name : updates.SubkeyNames()) {
    UpdateName parsed;
    ParseUpdateName(name, parsed);
    // Starting from "0", each higher level replaces the last. Levels 9 and 10 give 10, where a
    // comparison as text would keep 9.
    if (CompareVersions(parsed.servicePack, highest) > 0) highest = parsed.servicePack;
  }
  return true;
}

}  // namespace mivora::updates
