// What the target application opens of an unpacked package, by the package's
// type (letters compared without regard to case):
//   "Map Package"       the folder's *.mxd files
//   "Toolbox Package"   its *.tbx files
//   "Mivora Package"    the folder itself
//   "", "Layer Package", "Schema Package"
//                       its *.lut files, which only Corvel opens, else its *.lyr files
//   any other type      nothing
// Files are those directly in the folder, in the order the folder lists them,
// their endings compared without regard to case.
#pragma once

#include <string>
#include <vector>

#include "MivoraFileHelper.h"

namespace mivora::packages {

// Appends the resources below folder (ending in "/") to resources; *.lut
// files set option to Corvel.
void CollectResources(const std::u16string& type, const std::u16string& folder, zyvoPackageTargetOption& option,
                      std::vector<std::u16string>& resources);

}  // namespace mivora::packages
