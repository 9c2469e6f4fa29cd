// A started emulator for each test, with helpers to put files on its site.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "curl_fetch.h"
#include "portal/portal_emulator.h"

namespace zyvo::testing {

// Bytes from a seeded generator: every test gets the same file, and no
// short stretch of it repeats.
inline std::string RandomBytes(std::size_t size, std::uint32_t seed = 7) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(portal_.Start(error)) << error;
  }

  // Writes a file below the site folder and returns its URL path.
  std::string PutFile(const std::string& relative, const std::string& content) {
    const std::filesystem::path file = portal_.SiteFolder() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return "/" + relative;
  }

  std::string Http(const std::string& path) const { return portal_.HttpUrl() + path; }
  std::string Https(const std::string& path) const { return portal_.HttpsUrl() + path; }

  // A request over HTTPS that trusts the emulator's authority.
  Fetched FetchSecure(const std::string& path, FetchOptions options = {}) const {
    options.caFile = portal_.CaFile().string();
    return Fetch(Https(path), options);
  }

  portal::PortalEmulator portal_;
};

}  // namespace zyvo::testing
