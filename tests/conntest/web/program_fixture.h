// A throw-away profile with the build registered for the user, the portal
// emulator on loopback named by HomeServerURIFile, and the programs of the
// build run as separate processes without a display.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "credentials/sign_in_key.h"
#include "portal/portal_emulator.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "temp_profile.h"

namespace mivora::conntest::testing {

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(portal.Start(error)) << error;
    profile.Set("SSL_CERT_FILE", portal.CaFile().string());
    profile.Set("ZYVO_UI", "headless");
    const zyvo::testing::ProgramResult registered = Mivora({"register", "--user"});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(portal.ServiceListFile().string()));
  }

  static zyvo::testing::ProgramResult Mivora(const std::vector<std::string>& words) {
    return zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), words);
  }
  static std::string ConnectionTestProgram() {
    return std::string(ZYVO_BUILD_DIR) + "/common/Mivora/bin/MivoraConnectionTest";
  }

  // A file of size bytes served at /name.
  std::string Serve(const std::string& name, std::size_t size) {
    std::ofstream(portal.SiteFolder() / name, std::ios::binary) << std::string(size, 'x');
    return portal.HttpUrl() + "/" + name;
  }

  // The scripted user interface for the processes started from now on.
  void Script(const std::string& script) {
    std::ofstream(profile.Path("tmp/ui-script.txt")) << script;
    profile.Set("ZYVO_UI", "scripted");
    profile.Set("ZYVO_UI_SCRIPT", profile.Path("tmp/ui-script.txt"));
    profile.Set("ZYVO_UI_RECORD", RecordFile());
  }
  std::string RecordFile() const { return profile.Path("tmp/ui-record.jsonl"); }
  std::string Record() const {
    std::ifstream in(RecordFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  zyvo::testing::TempProfile profile;
  zyvo::portal::PortalEmulator portal;
};

}  // namespace mivora::conntest::testing
