// The update manifest of one installed product version: an XML document
// whose root (of any name) lists packet file locations in "Update" elements
// (the name in any case), in document order, duplicates kept.
//
//   <manifest>
//     <Update>10.0_2_0.xml</Update>
//     <Update>http://elsewhere.example/Corvel/10.0/10.0_2_17.xml</Update>
//   </manifest>
//
// A bare file name is found beside the manifest; a location with a folder
// or a drive, and a web address, is kept as it is.
#pragma once

#include <string>
#include <vector>

#include "zyvo/types.h"

namespace mivora::updates {

// Where the manifest of a product version is: the update address (ending in
// "/") + the product's folder + the version + "/update.manifest".
std::u16string ManifestLocation(const std::u16string& updateAddress, LONG productCode, std::u16string_view version);

// False when the manifest cannot be fetched or read, when an "Update"
// element is empty, or when a location is too long to split; locations then
// holds what was read before. Texts are taken as they are, blanks included.
bool ReadUpdateManifest(const std::u16string& manifestLocation, std::vector<std::u16string>& locations);

// The update name of a packet file location: its file name without the
// extension.
std::u16string PacketNameOf(std::u16string_view location);

}  // namespace mivora::updates
