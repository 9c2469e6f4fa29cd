// A throw-away profile with the portal emulator on loopback and its test
// authority trusted, for the tests of the posts.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "portal/portal_emulator.h"
#include "runtime/utf.h"
#include "temp_profile.h"

namespace mivora::signin::testing {

class PostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(portal.Start(error)) << error;
    profile.Set("SSL_CERT_FILE", portal.CaFile().string());
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string TempPath(const std::string& name) const { return profile.Path("tmp/" + name); }

  zyvo::testing::TempProfile profile;
  zyvo::portal::PortalEmulator portal;
};

}  // namespace mivora::signin::testing
