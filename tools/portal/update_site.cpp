/*
 * Builds the XML of update manifests and packets and writes it, along with installers, below the
 * portal's update folder. The text functions only format; the write functions pair them with
 * UpdateFolder, and UpdateUrl gives the matching address. SiteFolder() and HttpUrl() are asked at
 * each call, so the portal must know both by then. AddSampleUpdateSite writes its packets and
 * installers first and the manifests that list them last.
 */
#include "portal/update_site.h"

#include <fstream>

#include "portal/sample_file.h"

namespace zyvo::portal {
namespace {

// The text with the five characters XML reserves written as references.
std::string Escaped(const std::string& text) {
  // A single pass over the input, so the ampersand that begins a new reference is not escaped
  // again.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  // The folder of a product version may not exist yet, and ofstream does not create folders.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

std::string UpdateManifestText(const std::vector<std::string>& locations) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UpdateManifest>\n";
  for (const std::string& location : locations) text += "  <Update>" + Escaped(location) + "</Update>\n";
  return text + "</UpdateManifest>\n";
}

std::string UpdatePacketText(const UpdatePacketFile& packet) {
  // The elements are written in this order, and an empty value still gets its element. The
  // packet's name is not among them: it only names the file.
  const std::pair<const char*, const std::string*> elements[] = {
      {"Product", &packet.product},         {"Type", &packet.type},
      {"ID", &packet.id},                   {"Title", &packet.title},
      {"InfoLink", &packet.infoLink},       {"Description", &packet.description},
      {"DownloadSize", &packet.downloadSize}, {"DownloadLocation", &packet.downloadLocation},
  };
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UpdatePacket>\n";
  for (const auto& [name, value] : elements)
    text += std::string("  <") + name + ">" + Escaped(*value) + "</" + name + ">\n";
  return text + "</UpdatePacket>\n";
}

std::filesystem::path UpdateFolder(const PortalEmulator& portal, const std::string& productVersionFolder) {
  // The product folder must be relative: with a leading slash the path operator would discard the
  // folders before it.
  return portal.SiteFolder() / "update" / productVersionFolder;
}

std::string UpdateUrl(const PortalEmulator& portal, const std::string& productVersionFolder, const std::string& file) {
  // No separator is put between folder and file, so the folder must end in a slash: "Corvel/10.0/"
  // and "a.bin" give /update/Corvel/10.0/a.bin after the host.
  return portal.HttpUrl() + "/update/" + productVersionFolder + file;
}

void WriteUpdateManifest(const PortalEmulator& portal, const std::string& productVersionFolder,
                         const std::vector<std::string>& locations) {
  WriteText(UpdateFolder(portal, productVersionFolder) / "update.manifest", UpdateManifestText(locations));
}

void WriteUpdatePacket(const PortalEmulator& portal, const std::string& productVersionFolder,
                       const UpdatePacketFile& packet) {
  // The suffix is appended as text because names contain dots: replace_extension would turn
  // 10.0_1_0 into 10.xml.
  WriteText(UpdateFolder(portal, productVersionFolder) / (packet.name + ".xml"), UpdatePacketText(packet));
}

void WriteInstaller(const PortalEmulator& portal, const std::string& productVersionFolder, const std::string& file,
                    std::size_t size) {
  WriteSampleFile(UpdateFolder(portal, productVersionFolder) / file, size);
}

void AddSampleUpdateSite(const PortalEmulator& portal) {
  struct Sample {
    const char* folder;
    UpdatePacketFile packet;
    const char* installerFolder;  // where the installer is; the packet's location names it
    const char* installerFile;
    std::size_t size;
  };
  // The two empty strings that close each packet are its download size and location, which the
  // loop below fills in.
  const Sample samples[] = {
      {"Corvel/10.0/",
       {"10.0_1_0", "Mivora Corvel 10.0", "1", "corvel-10.0-sp1", "Corvel 10.0 Service Pack 1",
        "https://www.mivoraonline.example/updates/corvel-10.0-sp1", "Fixes and improvements for Corvel 10.0.", "", ""},
       "Corvel/10.0/", "setup-10.0_1_0.bin", 196608},
      {"Corvel/10.0/",
       {"10.0_1_4", "Mivora Corvel 10.0", "0", "corvel-10.0-sp1-qfe4", "Corvel 10.0 SP1 Patch 4",
        "https://www.mivoraonline.example/updates/corvel-10.0-sp1-qfe4", "Prints large maps again.", "", ""},
       "Corvel/10.0/", "patches/setup-10.0_1_4.bin", 32768},
      {"Corvel/10.0/",
       {"10.1_0_0", "Mivora Corvel 10.1", "2", "corvel-10.1", "Corvel 10.1",
        "https://www.mivoraonline.example/updates/corvel-10.1", "The release 10.1.", "", ""},
       "Corvel/10.1/", "setup-10.1_0_0.bin", 524288},
      {"Lectum/10.0/",
       {"10.0_0_2", "Lectum 10.0", "0", "lectum-10.0-qfe2", "Lectum 10.0 Patch 2",
        "https://www.mivoraonline.example/updates/lectum-10.0-qfe2", "Opens older documents.", "", ""},
       "Lectum/10.0/", "setup-10.0_0_2.bin", 65536},
  };
  // A folder other than "Corvel/10.0/" goes to the lectum list, so a further product version needs
  // a list and a manifest of its own.
  std::vector<std::string> corvel, lectum;
  for (const Sample& sample : samples) {
    // A copy takes the derived fields, as the table is constant. The first sample gets the size
    // "196608" and the location setup-10.0_1_0.bin; the 10.1 release, whose installer lies in
    // another folder, gets HttpUrl() followed by /update/Corvel/10.1/setup-10.1_0_0.bin.
    UpdatePacketFile packet = sample.packet;
    packet.downloadSize = std::to_string(sample.size);
    // Beside the packet file: a path relative to it; elsewhere: the full address.
    packet.downloadLocation = std::string(sample.installerFolder) == sample.folder
                                  ? sample.installerFile
                                  : UpdateUrl(portal, sample.installerFolder, sample.installerFile);
    WriteUpdatePacket(portal, sample.folder, packet);
    // Takes the same size that the packet announces, so the two must keep coming from one field.
    WriteInstaller(portal, sample.installerFolder, sample.installerFile, sample.size);
    (std::string(sample.folder) == "Corvel/10.0/" ? corvel : lectum).push_back(packet.name + ".xml");
  }
  // This manifest also lists the 10.1 release; Corvel/10.1/ receives only the installer, with no
  // packet or manifest.
  WriteUpdateManifest(portal, "Corvel/10.0/", corvel);
  WriteUpdateManifest(portal, "Lectum/10.0/", lectum);
}

}  // namespace zyvo::portal
