// Update names: the name of a packet file without its extension, in the form
// version "_" service-pack level "_" patch level (10.0_2_0 is service pack 2
// of 10.0, 10.0_2_123 a patch on it, 10.1_0_0 the release 10.1).
#pragma once

#include <string>

namespace mivora::updates {

struct UpdateName {
  std::u16string version, servicePack, patch;
  // Both levels are "0", or the name has fewer than two underscores.
  bool release = true;
};

// Splits name at its first two underscores, each part trimmed of the white
// space around it (the patch part is everything after the second). With one
// underscore only the version is set; with none, nothing. False when an
// underscore is missing.
bool ParseUpdateName(std::u16string_view name, UpdateName& parsed);

}  // namespace mivora::updates
