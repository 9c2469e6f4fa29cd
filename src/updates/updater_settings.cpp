#include "updates/updater_settings.h"

#include <optional>
#include <string_view>

namespace mivora::updates {

zyvo::RegKey OpenUpdaterSettings(HKEY hive) {
  return zyvo::RegKey::Create(hive, std::u16string_view(kUpdaterSettingsKey), KEY_READ | KEY_WRITE);
}

bool AutomaticUpdatesChosen() {
  const std::optional<DWORD> chosen = OpenUpdaterSettings(HKEY_CURRENT_USER).ReadDword(kEnableAutomaticUpdatesValue);
  return chosen && *chosen != 0;
}

void ChooseAutomaticUpdates(bool automatic) {
  OpenUpdaterSettings(HKEY_CURRENT_USER).WriteDword(kEnableAutomaticUpdatesValue, automatic ? 1 : 0);
}

}  // namespace mivora::updates
