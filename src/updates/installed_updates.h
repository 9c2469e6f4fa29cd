// What is installed of a product version, as the machine hive records it:
// update installers create one key per installed update below
//
//   HKEY_LOCAL_MACHINE\Software\ZYVO\<ProductName><version>\Updates
//
// named like the update (10.0_2_0). This code only reads them.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora::updates {

// "Software\ZYVO\Corvel10.0\Updates\" for code 1 and version 10.0.
std::u16string InstalledUpdatesKey(LONG productCode, std::u16string_view version);

// Whether the key base + name exists in the machine hive (readable).
bool IsUpdateInstalled(const std::u16string& base, std::u16string_view updateName);

// The highest service-pack level of the updates installed below base, the
// levels compared as version numbers (10 is above 9); "0" when none is
// installed or the key cannot be opened. True when the key could be opened.
bool FindHighestServicePack(const std::u16string& base, std::u16string& highest);

}  // namespace mivora::updates
