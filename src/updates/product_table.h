// The products of the family by code: the name that starts their exclusion
// value names and installed-updates keys, the folder of their manifests on
// the update site, and the text that lists them in the automatic update
// settings.
#pragma once

#include <string_view>

#include "zyvo/types.h"

namespace mivora::updates {

// "Corvel" for 1, ... "Mivora" for 0, "Unknown" for any code not in the table.
std::u16string_view ProductName(LONG code);
// "Corvel/" for 1, ...; empty for 0 and for any code not in the table.
std::u16string_view ProductFolder(LONG code);
// The string resource of the settings list's row text, which the installed
// version follows; 0 for a product the list does not show (0 and any code
// not in the table).
UINT SettingsListText(LONG code);

// The order in which the checks without a product argument visit the
// products: Corvel, Voyel, Lectum, Brantel, Halvor.
inline constexpr LONG kAggregateProductOrder[] = {1, 4, 3, 2, 5};

}  // namespace mivora::updates
