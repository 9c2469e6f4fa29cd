// A throw-away profile in which the build's libraries are registered for the
// user (mivora register --user), so that the credential protector and the
// token service are created as hosts create them, and helpers that look at
// the sign-in key and at the hive files as they are on disk.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "credentials/sign_in_key.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "temp_profile.h"

namespace mivora::signin::testing {

class SignInFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const zyvo::testing::ProgramResult registered =
        zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"register", "--user"});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
  }

  zyvo::RegKey Key() { return zyvo::RegKey::Create(HKEY_CURRENT_USER, credentials::kSignInKey); }

  // Whether any file of the profile holds text, as UTF-8 or as UTF-16.
  bool ProfileFilesHold(const std::u16string& text) const {
    const std::string utf8 = zyvo::Utf16ToUtf8(text);
    const std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(profile.root())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(in), {});
      if (bytes.find(utf8) != std::string::npos || bytes.find(utf16) != std::string::npos) return true;
    }
    return false;
  }

  zyvo::testing::TempProfile profile;
};

}  // namespace mivora::signin::testing
