/*
 * Locates and reads a product version's manifest, whose entries lead to packet files. The
 * manifest's own location is split first, since its drive and folder complete the bare entries;
 * the document is then walked once, appending to the caller's vector.
 */
#include "updates/update_manifest.h"

#include <optional>

#include "packages/no_case.h"
#include "updates/product_table.h"
#include "updates/update_document.h"
#include "updates/update_location.h"

namespace mivora::updates {

std::u16string ManifestLocation(const std::u16string& updateAddress, LONG productCode, std::u16string_view version) {
  std::u16string location = updateAddress;
  location += ProductFolder(productCode);
  location += version;
  location += u"/update.manifest";
  return location;
}

bool ReadUpdateManifest(const std::u16string& manifestLocation, std::vector<std::u16string>& locations) {
  // 1. Where bare names listed in the manifest are.
  const std::optional<LocationParts> manifest = SplitLocation(manifestLocation);
  if (!manifest) return false;

  // 2. The document and its root.
  zyvo::xml::Document document;
  if (!LoadUpdateDocument(manifestLocation, kManifestSource, document)) return false;

  // 3. Each "Update" child in turn; an empty one spoils the whole manifest.
  for (zyvo::xml::Node child = document.DocumentElement().FirstChild(); child; child = child.NextSibling()) {
    const std::u16string name = child.Name();
    if (name.empty() || !packages::EqualsNoCase(name, u"Update")) continue;
    const zyvo::xml::Node text = child.FirstChild();
    // An element with no child ends the read, while a first child with an empty value is passed
    // over below.
    if (!text) return false;
    const std::u16string location = text.Value();
    if (location.empty()) continue;
    const std::optional<LocationParts> parts = SplitLocation(location);
    if (!parts) return false;
    locations.push_back(parts->drive.empty() && parts->folder.empty() ? manifest->Base() + location : location);
  }
  return true;
}

// A location too long to split gives an empty name, as does one ending in a slash.
std::u16string PacketNameOf(std::u16string_view location) {
  const std::optional<LocationParts> parts = SplitLocation(location);
  return parts ? parts->name : std::u16string();
}

}  // namespace mivora::updates
