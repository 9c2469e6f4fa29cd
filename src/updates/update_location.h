// Locations of manifests, packet files and installers, split as path names
// are: drive (the first two characters when the second is a colon), folder
// (up to and including the last "/" or "\"), name, and extension (from the
// last "." of the name). Web addresses split the same way.
#pragma once

#include <optional>
#include <string>

namespace mivora::updates {

struct LocationParts {
  std::u16string drive, folder, name, extension;
  // The drive and folder: where names beside this location are found.
  std::u16string Base() const { return drive + folder; }
};

// Nothing when the folder, name or extension is longer than 255 characters:
// such a location is not read.
std::optional<LocationParts> SplitLocation(std::u16string_view location);

}  // namespace mivora::updates
