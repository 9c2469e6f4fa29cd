// Fuzz target of the update manifest reader: any bytes as a product
// version's "update.manifest". Whatever it reads, every packet location names
// a folder (a bare name is found beside the manifest) and none is empty.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/utf.h"
#include "updates/update_location.h"
#include "updates/update_manifest.h"

namespace mivora::updates {
namespace {

using fuzz::Require;

void CheckManifest(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fuzz::ScratchFolder::Path() / "update.manifest";
  fuzz::WriteFile(file, data, size);

  std::vector<std::u16string> locations;
  (void)ReadUpdateManifest(zyvo::Utf8ToUtf16(file.string()), locations);
  for (const std::u16string& location : locations) {
    Require(!location.empty(), "no packet location is empty");
    const std::optional<LocationParts> parts = SplitLocation(location);
    Require(parts && !parts->Base().empty(), "a packet location names a drive or folder");
  }
}

}  // namespace
}  // namespace mivora::updates

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::updates::CheckManifest(data, size);
  return 0;
}
