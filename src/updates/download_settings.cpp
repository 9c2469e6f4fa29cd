#include "updates/download_settings.h"

#include <optional>

#include "registry/reg_key.h"

namespace mivora::updates {
namespace {

constexpr char16_t kEnableDownloadsValue[] = u"EnableDownloads";
constexpr char16_t kDownloadLocationValue[] = u"DownloadLocation";

zyvo::RegKey UserSettings() {
  return zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kUpdaterSettingsKey), KEY_READ | KEY_WRITE);
}

}  // namespace

bool DownloadsEnabled() {
  const zyvo::RegKey machine = zyvo::RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string_view(kUpdaterSettingsKey));
  if (!machine) return true;
  const std::optional<DWORD> enabled = machine.ReadDword(kEnableDownloadsValue);
  return !enabled || *enabled == 1;
}

std::u16string StoredDownloadLocation() {
  const zyvo::RegKey settings = UserSettings();
  if (!settings) return {};
  return settings.ReadString(kDownloadLocationValue).value_or(u"");
}

void StoreDownloadLocation(std::u16string_view folder) {
  if (zyvo::RegKey settings = UserSettings()) settings.WriteString(kDownloadLocationValue, folder);
}

}  // namespace mivora::updates
