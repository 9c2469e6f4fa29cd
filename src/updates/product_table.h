// The products of the family by code: the name that starts their exclusion
// value names and installed-updates keys, and the folder of their manifests
// on the update site.
#pragma once

#include <string_view>

#include "zyvo/types.h"

namespace mivora::updates {

// "Corvel" for 1, ... "Mivora" for 0, "Unknown" for any code not in the table.
std::u16string_view ProductName(LONG code);
// "Corvel/" for 1, ...; empty for 0 and for any code not in the table.
std::u16string_view ProductFolder(LONG code);

// The order in which the checks without a product argument visit the
// products: Corvel, Voyel, Lectum, Brantel, Halvor.
inline constexpr LONG kAggregateProductOrder[] = {1, 4, 3, 2, 5};

}  // namespace mivora::updates
