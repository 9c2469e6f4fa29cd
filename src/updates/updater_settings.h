// The updater's settings that its dialogs read and write:
//
//   HKEY_LOCAL_MACHINE\Software\ZYVO\Mivora Updater\Settings
//     EnableDownloads          REG_DWORD  1 (or absent): downloads are allowed; any other number forbids them
//   HKEY_CURRENT_USER\Software\ZYVO\Mivora Updater\Settings
//     DownloadLocation         REG_SZ     the folder last chosen for "Download Updates..."
//     EnableAutomaticUpdates   REG_DWORD  not 0: automatic update checks chosen; 0 or absent: manual
//     ExcludeList\             the product versions left out of update checks (exclusion_list.h)
//
// Both keys are opened for reading and writing and made when missing. A key
// of a hive the user may not write still opens for reading (only writes are
// refused), so an administrator's "EnableDownloads" holds for every user.
#pragma once

#include <string>
#include <string_view>

namespace mivora::updates {

inline constexpr char16_t kUpdaterSettingsKey[] = u"Software\\ZYVO\\Mivora Updater\\Settings";
inline constexpr char16_t kEnableAutomaticUpdatesValue[] = u"EnableAutomaticUpdates";

// True when the value is 1, or the key or the value cannot be read.
bool DownloadsEnabled();

// Empty when it is missing or no text.
std::u16string StoredDownloadLocation();
// Failures are not reported: the folder is only preselected next time.
void StoreDownloadLocation(std::u16string_view folder);

// Whether the user chose automatic update checks.
bool AutomaticUpdatesChosen();
// Stores the choice as 1 or 0; a registry failure stores nothing.
void ChooseAutomaticUpdates(bool automatic);

}  // namespace mivora::updates
