// The updater's settings that the updates dialog reads and writes:
//
//   HKEY_LOCAL_MACHINE\Software\ZYVO\Mivora Updater\Settings
//     EnableDownloads    REG_DWORD  1 (or absent): downloads are allowed; any other number forbids them
//   HKEY_CURRENT_USER\Software\ZYVO\Mivora Updater\Settings
//     DownloadLocation   REG_SZ     the folder last chosen for "Download Updates..."
//
// Both keys are opened for reading and writing and made when missing. A key
// of a hive the user may not write still opens for reading (only writes are
// refused), so an administrator's "EnableDownloads" holds for every user.
#pragma once

#include <string>
#include <string_view>

namespace mivora::updates {

inline constexpr char16_t kUpdaterSettingsKey[] = u"Software\\ZYVO\\Mivora Updater\\Settings";

// True when the value is 1, or the key or the value cannot be read.
bool DownloadsEnabled();

// Empty when it is missing or no text.
std::u16string StoredDownloadLocation();
// Failures are not reported: the folder is only preselected next time.
void StoreDownloadLocation(std::u16string_view folder);

}  // namespace mivora::updates
