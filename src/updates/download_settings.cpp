/*
 * Reads the machine-wide download switch and keeps the user's last folder, both through one helper
 * that differs only in the root key. Failed reads fall back to a default: downloads allowed, no
 * folder.
 */
#include "updates/download_settings.h"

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
  // An absent value allows downloads; a stored 0 or 2 forbids them.
  return !enabled || *enabled == 1;
}

std::u16string StoredDownloadLocation() {
  const zyvo::RegKey settings = Settings(HKEY_CURRENT_USER);
  if (!settings) return {};
  return settings.ReadString(kDownloadLocationValue).value_or(u"");
}

void StoreDownloadLocation(std::u16string_view folder) {
  if (zyvo::RegKey settings = Settings(HKEY_CURRENT_USER)) settings.WriteString(kDownloadLocationValue, folder);
}

}  // namespace mivora::updates
