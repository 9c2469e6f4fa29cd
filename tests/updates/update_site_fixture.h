// The update code against the shared portal emulator's update site, in a
// throw-away profile where the build's libraries are registered: installed
// products are registered in the profile's machine hive as installers
// register them, installed updates are keys below the product's Updates key,
// and the exclusion list is the profile user's.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "portal/update_site.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "token_service_fixture.h"
#include "updates/exclusion_list.h"
#include "updates/installed_updates.h"
#include "zyvo/com_ptr.h"
#include "zyvo/platform_components.h"

namespace mivora::updates::testing {

namespace fs = std::filesystem;

class UpdateSiteFixture : public signin::testing::TokenServiceFixture {
 protected:
  void SetUp() override {
    profile.Set("ZYVO_UI", "headless");
    TokenServiceFixture::SetUp();
    fs::remove_all(Portal().SiteFolder() / "update");
  }

  static zyvo::portal::PortalEmulator& Portal() { return signin::testing::SharedPortal::Get(); }

  // A file of the update site with the given text.
  static std::string Serve(const std::string& folder, const std::string& file, const std::string& text) {
    const fs::path path = zyvo::portal::UpdateFolder(Portal(), folder) / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return zyvo::portal::UpdateUrl(Portal(), folder, file);
  }
  // A complete packet file for the update name, its installer beside it.
  static zyvo::portal::UpdatePacketFile Packet(const std::string& name, const std::string& title = "") {
    return {name, "Mivora Corvel", "0", "id-" + name, title.empty() ? "Update " + name : title,
            "https://info.example/" + name, "About " + name, "4096", "setup-" + name + ".bin"};
  }
  // Writes the packets of a product version and a manifest that lists them.
  static void Publish(const std::string& folder, const std::vector<zyvo::portal::UpdatePacketFile>& packets) {
    std::vector<std::string> names;
    for (const auto& packet : packets) {
      zyvo::portal::WriteUpdatePacket(Portal(), folder, packet);
      names.push_back(packet.name + ".xml");
    }
    zyvo::portal::WriteUpdateManifest(Portal(), folder, names);
  }

  static void Install(LONG code, const std::u16string& version) {
    zyvo::RegKey key = zyvo::RegKey::Create(
        HKEY_LOCAL_MACHINE, std::u16string(kInstalledProductsKey) + u"\\" + zyvo::Utf8ToUtf16(std::to_string(code)) +
                                u"\\" + version);
    ASSERT_EQ(key.WriteString(kInstallDirValue, u"/opt/product"), ERROR_SUCCESS);
  }
  static void InstallUpdate(LONG code, const std::u16string& version, const std::u16string& name) {
    ASSERT_TRUE(zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, InstalledUpdatesKey(code, version) + name));
  }
  static void Exclude(const std::u16string& valueName, DWORD type) {
    zyvo::RegKey list = OpenExclusionList();
    ASSERT_EQ(list.Write(valueName, type, {7, 0, 0, 0}), ERROR_SUCCESS);
  }

  // The paths of the update site's files that were asked for.
  static std::vector<std::string> SiteRequests() {
    std::vector<std::string> paths;
    for (const auto& r : Portal().Requests())
      if (r.path.rfind("/update/", 0) == 0 && r.path != "/update/") paths.push_back(r.path);
    return paths;
  }
  // The temporary files the downloads left behind.
  std::set<std::string> TemporaryFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(profile.Path("tmp"))) names.insert(entry.path().filename());
    return names;
  }
};

}  // namespace mivora::updates::testing
