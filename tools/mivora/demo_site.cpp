/*
 * Sets up the portal emulator that the tour's steps share, with its files under the throwaway
 * profile and its services added, but does not start it; a set-up step does that. The steps then
 * judge commands by the emulator's record of requests, counted by path, and by comparing files
 * byte for byte.
 */
#include "demo_site.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "portal/imagery_service.h"
#include "portal/token_service.h"

namespace mivora::demo {
namespace {

zyvo::portal::PortalOptions OptionsIn(const zyvo::folders::ThrowawayProfile& profile) {
  zyvo::portal::PortalOptions options;
  options.root = profile.Path("portal");
  return options;
}

// An imagery token of this run's own, so that the metadata step shows the
// token the administrator's command stored, not the emulator's default.
std::string NewImageryToken() {
  std::random_device random;
  std::string token = "demo-";
  for (int i = 0; i < 16; ++i) token += "0123456789abcdef"[random() % 16];
  return token;
}

}  // namespace

DemoSite::DemoSite(zyvo::folders::ThrowawayProfile& profile, bool dialogs)
    : profile(profile), dialogs(dialogs), portal(OptionsIn(profile)), imageryToken(NewImageryToken()) {
  // The token service is added first, since the publishing service is given what that call
  // returns.
  publishing = zyvo::portal::AddPublishingService(portal, zyvo::portal::AddTokenService(portal));
  zyvo::portal::AddImageryService(portal, imageryToken);
}

// Counts from the start of the record, so a caller interested in one command takes the difference
// of two calls.
std::size_t DemoSite::RequestsFor(const std::string& path) const {
  const std::vector<zyvo::portal::RecordedRequest> requests = portal.Requests();
  return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
                                                [&](const zyvo::portal::RecordedRequest& r) { return r.path == path; }));
}

bool SameContents(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  // A file that cannot be opened equals nothing, not even another missing file.
  if (!x || !y) return false;
  // Both ends are given, so files of different length are unequal even when one begins with the
  // other.
  return std::equal(std::istreambuf_iterator<char>(x), {}, std::istreambuf_iterator<char>(y), {});
}

}  // namespace mivora::demo
