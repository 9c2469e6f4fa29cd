// What the steps of mivora demo share: the throw-away profile, the portal
// emulator running in this process with the services and files the tour
// uses, and what earlier steps left for later ones.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "folders/throwaway_profile.h"
#include "portal/portal_emulator.h"
#include "portal/publishing_service.h"

namespace mivora::demo {

struct DemoSite {
  DemoSite(zyvo::folders::ThrowawayProfile& profile, bool dialogs);

  zyvo::folders::ThrowawayProfile& profile;
  // The library's own dialogs shown on a display, instead of the tour's report.
  const bool dialogs;
  // The emulator, its publishing service and the imagery token it accepts:
  // one of this run's own, which the tour stores as the administrator would.
  zyvo::portal::PortalEmulator portal;
  std::shared_ptr<zyvo::portal::PublishingService> publishing;
  const std::string imageryToken;

  // Left by the upload for the sharing, by the first unpacking for the second.
  std::string itemId;
  std::string unpackedFolder;

  // The address of a file below the emulator's site folder, as "/a/b.bin".
  std::string HttpUrl(const std::string& path) const { return portal.HttpUrl() + path; }
  std::string HttpsUrl(const std::string& path) const { return portal.HttpsUrl() + path; }
  // How often the emulator was asked for the path so far.
  std::size_t RequestsFor(const std::string& path) const;
};

bool SameContents(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace mivora::demo
