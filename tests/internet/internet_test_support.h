// Shared pieces of the internet function tests: owned handles, a fixture with
// a portal emulator on loopback and a clean proxy environment, and readers of
// replies.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "portal/portal_emulator.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "zyvo/internet.h"

namespace zyvo::testing {

struct InternetHandleCloser {
  void operator()(ZyvoInternetHandle* handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<ZyvoInternetHandle, InternetHandleCloser>;

// The flags the library opens its downloads with.
inline constexpr DWORD kDownloadFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                        INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_PRAGMA_NOCACHE;
// The flags of the library's form and upload posts.
inline constexpr DWORD kPostFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                    INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;

inline std::u16string U16(std::string_view text) { return Utf8ToUtf16(text); }

// The thread's last response information, its error in error.
inline std::u16string LastResponseText(DWORD& error) {
  char16_t text[2096];
  DWORD length = 2096;
  if (!InternetGetLastResponseInfo(&error, text, &length)) return u"(no response info)";
  return std::u16string(text, length);
}

inline std::string RandomBytes(std::size_t size, unsigned seed = 7) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

inline InternetHandle OpenSession(const char16_t* agent = u"internet-tests") {
  return InternetHandle(InternetOpen(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
}

// A numeric reply field, or -1 with the error in *error.
inline long long QueryNumber(HINTERNET request, DWORD level, DWORD* error = nullptr) {
  DWORD value = 0;
  DWORD length = sizeof value;
  if (!HttpQueryInfo(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr)) {
    if (error) *error = GetLastError();
    return -1;
  }
  return value;
}
inline long long StatusOf(HINTERNET request) { return QueryNumber(request, HTTP_QUERY_STATUS_CODE); }

struct BodyRead {
  bool ended = false;  // a read returned 0 bytes
  DWORD error = 0;     // the error of the read that failed, when one did
  std::string body;    // every byte read
};

// Reads the body in pieces of `piece` bytes until it ends or a read fails.
inline BodyRead ReadBody(HINTERNET request, DWORD piece = 1023) {
  BodyRead read;
  std::string buffer(piece, '\0');
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request, buffer.data(), piece, &got)) {
      read.error = GetLastError();
      return read;
    }
    if (got > piece) {
      ADD_FAILURE() << "read returned more than asked: " << got;
      return read;
    }
    if (got == 0) {
      read.ended = true;
      return read;
    }
    read.body.append(buffer.data(), got);
  }
}

// Sets and unsets environment variables until the object goes.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }
  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }

 private:
  void Save(const std::string& name) {
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// A portal emulator on loopback, no proxy in the environment, and its test
// authority as SSL_CERT_FILE.
class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) env_.Unset(name);
    std::string error;
    ASSERT_TRUE(portal_.Start(error)) << error;
    env_.Set("SSL_CERT_FILE", portal_.CaFile().string());
  }

  std::u16string HttpUrl(std::string_view path) const { return U16(portal_.HttpUrl() + std::string(path)); }
  std::u16string HttpsUrl(std::string_view path) const { return U16(portal_.HttpsUrl() + std::string(path)); }

  void PutSiteFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = portal_.SiteFolder() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  TempProfile profile_;
  ScopedEnvironment env_;
  portal::PortalEmulator portal_;
};

}  // namespace zyvo::testing
