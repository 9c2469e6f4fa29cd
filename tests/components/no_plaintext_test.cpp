// No secret reaches the hives in plain text: a password is protected and
// stored as REG_BINARY the way the sign-in settings keep it, and every byte of
// every hive file (database, journal, write-ahead log) is searched for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "imagery_token.h"
#include "registered_components.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"

namespace {

namespace fs = std::filesystem;

std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The hive files of the profile that contain the text in UTF-8 or UTF-16.
std::vector<std::string> FilesHolding(const std::string& root, const std::string& utf8, const std::u16string& utf16) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.find(utf8) != std::string::npos || bytes.find(Utf16Bytes(utf16)) != std::string::npos)
      found.push_back(entry.path().string());
  }
  return found;
}

using NoPlaintext = zyvo::testing::RegisteredComponents;

TEST_F(NoPlaintext, ProtectedSecretsAreNotInAnyHiveFile) {
  const std::string password = "Correct-Horse-Battery-42";
  const std::string token = "Imagery-Token-Secret-77";
  auto protector = Create<ICredentialProtector>(CLSID_CredentialProtector);
  ASSERT_TRUE(protector);
  zyvo::Variant value;
  ASSERT_EQ(protector->Protect(zyvo::Bstr(std::string_view("key")).Get(), zyvo::Bstr(password).Get(), value.Out()),
            S_OK);
  const std::vector<BYTE> bytes = zyvo::testing::BytesOf(value);
  zyvo::RegKey settings = zyvo::RegKey::Create(HKEY_CURRENT_USER, std::string_view("Software\\Mivora\\SignIn"));
  ASSERT_EQ(settings.WriteBinary(u"Password", bytes), ERROR_SUCCESS);
  ASSERT_EQ(zyvo::components::StoreImageryToken("key", token), S_OK);

  // The search itself finds a text that is stored plainly, in both hives.
  const std::string canary = "Plain-Canary-Text-9";
  ASSERT_EQ(settings.WriteString(u"Canary", zyvo::Utf8ToUtf16(canary)), ERROR_SUCCESS);
  zyvo::RegKey machine = zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, std::string_view("Software\\ZYVO\\Canary"));
  ASSERT_EQ(machine.WriteString(u"Canary", zyvo::Utf8ToUtf16(canary)), ERROR_SUCCESS);
  const auto canaryFiles = FilesHolding(profile_.root(), canary, zyvo::Utf8ToUtf16(canary));
  EXPECT_GE(canaryFiles.size(), 2u);

  EXPECT_EQ(FilesHolding(profile_.root(), password, zyvo::Utf8ToUtf16(password)), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(profile_.root(), token, zyvo::Utf8ToUtf16(token)), std::vector<std::string>{});
  // And the stored value still opens.
  const auto stored = zyvo::RegKey::Open(HKEY_CURRENT_USER, std::string_view("Software\\Mivora\\SignIn")).ReadBinary(u"Password");
  ASSERT_TRUE(stored);
  zyvo::Bstr text;
  EXPECT_EQ(protector->Unprotect(zyvo::Bstr(std::string_view("key")).Get(), *zyvo::testing::VariantOf(*stored).Get(),
                                 text.Out()),
            S_OK);
  EXPECT_EQ(text.Utf8(), password);
}

}  // namespace
