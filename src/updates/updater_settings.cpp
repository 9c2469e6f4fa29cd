/*
 * Reads and writes the updater's settings, one registry value per call. Each call opens the
 * settings key anew and nothing is cached, so a change made elsewhere is seen by the next call.
 * Permission to download comes from the machine hive; the folder and the automatic choice belong
 * to the current user.
 */
#include "updates/updater_settings.h"

#include <optional>

#include "registry/reg_key.h"

namespace mivora::updates {
namespace {

constexpr char16_t kEnableDownloadsValue[] = u"EnableDownloads";
constexpr char16_t kDownloadLocationValue[] = u"DownloadLocation";

zyvo::RegKey Settings(HKEY root) {
  return zyvo::RegKey::Create(root, std::u16string_view(kUpdaterSettingsKey), KEY_READ | KEY_WRITE);
}

}  // namespace

bool DownloadsEnabled() {
  const zyvo::RegKey machine = Settings(HKEY_LOCAL_MACHINE);
  if (!machine) return true;
  const std::optional<DWORD> enabled = machine.ReadDword(kEnableDownloadsValue);
  return !enabled || *enabled == 1;
}

std::u16string StoredDownloadLocation() {
  const zyvo::RegKey settings = Settings(HKEY_CURRENT_USER);
  if (!settings) return {};
  // A value that cannot be read becomes an empty string, so callers cannot tell it from a stored
  // empty folder.
  return settings.ReadString(kDownloadLocationValue).value_or(u"");
}

void StoreDownloadLocation(std::u16string_view folder) {
  if (zyvo::RegKey settings = Settings(HKEY_CURRENT_USER)) settings.WriteString(kDownloadLocationValue, folder);
}

bool AutomaticUpdatesChosen() {
  const std::optional<DWORD> chosen = Settings(HKEY_CURRENT_USER).ReadDword(kEnableAutomaticUpdatesValue);
  return chosen && *chosen != 0;
}

void ChooseAutomaticUpdates(bool automatic) {
  if (zyvo::RegKey settings = Settings(HKEY_CURRENT_USER))
    settings.WriteDword(kEnableAutomaticUpdatesValue, automatic ? 1 : 0);
}

}  // namespace mivora::updates
