// What the desktop integration tests share: a throw-away profile, the
// family's programs of this build or of the profile's own shared program
// files folder, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "build_paths.h"
#include "run_program.h"
#include "temp_profile.h"

namespace zyvo::testing {

inline std::string BuildCommonFiles() { return std::string(ZYVO_BUILD_DIR) + "/common"; }

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

inline void WriteScript(const std::string& path, const std::string& body) {
  WriteText(path, "#!/bin/sh\n" + body);
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

class ShellIntegrationTest : public ::testing::Test {
 protected:
  ShellIntegrationTest() { profile.Set("ZYVO_UI", "headless"); }

  // The family's programs of this build, as an installation has them.
  void UseTheBuildsPrograms() { profile.Set("ZYVO_COMMON_FILES", BuildCommonFiles()); }
  std::string OwnProgram(const std::string& name) const { return profile.Path("common/Mivora/bin/" + name); }

  ProgramResult Mivora(const std::vector<std::string>& words) { return RunProgram(BuildProgram("mivora"), words); }
  // Registers the build's libraries in the profile's machine hive, as
  // "mivora register" does.
  void RegisterLibraries() {
    const ProgramResult registered = Mivora({"register"});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
  }

  TempProfile profile;
};

}  // namespace zyvo::testing
