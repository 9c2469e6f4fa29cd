// The updater's settings, per user and (for what administrators set) per
// machine, all in one key of each hive:
//
//   <hive>\Software\ZYVO\Mivora Updater\Settings
//     EnableAutomaticUpdates   REG_DWORD, the user's: 1 automatic update
//                              checks chosen, 0 (or absent) manual
//     ExcludeList\             the product versions left out of update
//                              checks (updates/exclusion_list.h)
//
// Keys are opened for reading and writing and made when missing; a key that
// cannot be opened stores nothing and reads as absent.
#pragma once

#include "registry/reg_key.h"
#include "zyvo/types.h"

namespace mivora::updates {

inline constexpr char16_t kUpdaterSettingsKey[] = u"Software\\ZYVO\\Mivora Updater\\Settings";
inline constexpr char16_t kEnableAutomaticUpdatesValue[] = u"EnableAutomaticUpdates";

// The settings key of hive (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE); empty
// when it cannot be opened.
zyvo::RegKey OpenUpdaterSettings(HKEY hive);

// Whether the user chose automatic update checks: a number other than 0.
bool AutomaticUpdatesChosen();
// Stores the choice as 1 or 0; a registry failure stores nothing.
void ChooseAutomaticUpdates(bool automatic);

}  // namespace mivora::updates
