// The update site: static files below SiteFolder()/update/, which the
// service address list's Update slot names. Each product version has a
// folder of its own, the product's folder and the version:
//
//   update/Corvel/10.0/update.manifest    the packet files of that version
//   update/Corvel/10.0/10.0_1_0.xml       a packet file, named like its update
//   update/Corvel/10.0/setup-10.0_1_0.bin an installer of the packet's size
//
// Installers are files of varied bytes; a download location may carry the
// emulator's fault parameters (setup.bin?fault_rate=1000) to throttle or
// break an installer, or a test sets server-side faults for its path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "portal/portal_emulator.h"

namespace zyvo::portal {

struct UpdatePacketFile {
  std::string name;  // the update's name: 10.0_1_0 is written as 10.0_1_0.xml
  std::string product, type, id, title, infoLink, description, downloadSize, downloadLocation;
};

// The manifest's XML text, listing the locations in "Update" elements.
std::string UpdateManifestText(const std::vector<std::string>& locations);
// The packet file's XML text, with its eight elements.
std::string UpdatePacketText(const UpdatePacketFile& packet);

// The folder of a product version: "Corvel/10.0/" is SiteFolder()/update/Corvel/10.0/.
std::filesystem::path UpdateFolder(const PortalEmulator& portal, const std::string& productVersionFolder);
// The address of a file in that folder.
std::string UpdateUrl(const PortalEmulator& portal, const std::string& productVersionFolder, const std::string& file);

void WriteUpdateManifest(const PortalEmulator& portal, const std::string& productVersionFolder,
                         const std::vector<std::string>& locations);
void WriteUpdatePacket(const PortalEmulator& portal, const std::string& productVersionFolder,
                       const UpdatePacketFile& packet);
void WriteInstaller(const PortalEmulator& portal, const std::string& productVersionFolder, const std::string& file,
                    std::size_t size);

// The sample site of mivora-portal and the demo, for Corvel 10.0 (code 1)
// with service pack 1, a patch on it and the release 10.1, and Lectum 10.0
// (code 3) with a patch.
void AddSampleUpdateSite(const PortalEmulator& portal);

}  // namespace zyvo::portal
