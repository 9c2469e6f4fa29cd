// Which listed updates are offered for an installed product version.
#pragma once

#include <string_view>

#include "MivoraFileHelper.h"

namespace mivora::updates {

// A release (levels 0 and 0, or a name without two underscores) is offered
// with the filter zyvoUpdateTypeProduct or zyvoUpdateTypeAny when its version
// is newer than the installed one. Otherwise the update must be for exactly
// the installed version and not be installed already; it is offered when
// its service-pack level is the highest installed one (a patch for that
// level) or, as a service pack (patch level 0), above it. Versions and levels
// compare as numbers (version_order.h).
bool IsUpdateApplicable(LONG productCode, std::u16string_view installedVersion, zyvoUpdateType filter,
                        std::u16string_view updateName);

}  // namespace mivora::updates
