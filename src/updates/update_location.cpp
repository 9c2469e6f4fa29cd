/*
 * Cuts a location from left to right, each step taking its part off the front so that the next one
 * searches just the rest.
 */
#include "updates/update_location.h"

namespace mivora::updates {
namespace {

constexpr std::size_t kMaxPart = 255;

}  // namespace

std::optional<LocationParts> SplitLocation(std::u16string_view location) {
  LocationParts parts;
  if (location.size() >= 2 && location[1] == u':') {
    parts.drive = location.substr(0, 2);
    location.remove_prefix(2);
  }
  const std::size_t step = location.find_last_of(u"/\\");
  if (step != std::u16string_view::npos) {
    parts.folder = location.substr(0, step + 1);
    location.remove_prefix(step + 1);
  }
  // The folder is gone by now, so its dots do not count: 10.0/update gives the name update and no
  // extension, as npos makes substr take everything.
  const std::size_t dot = location.rfind(u'.');
  parts.name = location.substr(0, dot);
  if (dot != std::u16string_view::npos) parts.extension = location.substr(dot);
  if (parts.folder.size() > kMaxPart || parts.name.size() > kMaxPart || parts.extension.size() > kMaxPart)
    return std::nullopt;
  return parts;
}

}  // namespace mivora::updates
