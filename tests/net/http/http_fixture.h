// A throw-away profile with the portal emulator on loopback, its test
// authority trusted, and the scripted user interface recording boxes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "portal/portal_emulator.h"
#include "progress/progress_sink.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "ui/scripted_session.h"

namespace mivora::net::testing {

// Records the sink's calls in order.
class RecordingSink final : public progress::CWinInetCallback {
 public:
  RecordingSink()
      : CWinInetCallback(progress::TransferAnimation::Download, progress::FlagLocksOf<RecordingSink>()) {}
  // Clears the recorded calls and the update count; cancelAtUpdate and startUrl stay as they are.
  void Reset() {
    calls.clear();
    updates = 0;
  }
  // Start puts the total in a. Update puts the bytes done in a, the seconds to go in b and the
  // bytes per second in c. Finish puts 1 or 0 in a.
  struct Call {
    char what;  // 'S' start, 'U' update, 'F' finish
    LONG a = 0, b = 0, c = 0;
  };
  void Start(const std::u16string& url, const std::u16string& target, LONG total) override {
    calls.push_back({'S', total});
    startUrl = url;
  }
  void Finish(bool success) override { calls.push_back({'F', success ? 1 : 0}); }
  void Update(LONG done, LONG secondsToGo, LONG bytesPerSecond, bool& continueTransfer) override {
    calls.push_back({'U', done, secondsToGo, bytesPerSecond});
    // With cancelAtUpdate at 0 nothing is counted or cancelled. With 3, updates one and two go on
    // and the third clears continueTransfer, as would any later one.
    if (cancelAtUpdate && ++updates >= cancelAtUpdate) continueTransfer = false;
  }
  // Calls S, U, U, U, F give "SUF".
  std::string Order() const {
    std::string order;
    for (const Call& c : calls)
      if (order.empty() || order.back() != c.what) order += c.what;
    return order;
  }
  std::vector<Call> calls;
  std::u16string startUrl;
  int cancelAtUpdate = 0;
  int updates = 0;
};

class HttpFixture : public ::testing::Test {
 protected:
  // Derived fixtures call this first, as they rely on the running emulator.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(portal.Start(error)) << error;
    profile.Set("SSL_CERT_FILE", portal.CaFile().string());
  }

  // A file of the given size with varied bytes, served at /name.
  std::string Serve(const std::string& name, std::size_t size) {
    std::vector<char> bytes(size);
    // Seeding with the size makes the bytes repeatable from run to run; two files of equal size
    // have equal contents.
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& b : bytes) b = static_cast<char>(random());
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // URL is returned.
    std::ofstream(portal.SiteFolder() / name, std::ios::binary).write(bytes.data(), static_cast<long>(size));
    served[name] = std::string(bytes.begin(), bytes.end());
    return portal.HttpUrl() + "/" + name;
  }

  // A file that cannot be opened reads as an empty string, not as an error.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Target(const std::string& name = "target.bin") const { return profile.Path("tmp/" + name); }

  // Declared first, so the profile is set up before the emulator and the session and removed after
  // them.
  zyvo::testing::TempProfile profile;
  zyvo::portal::PortalEmulator portal;
  zyvo::ui::ScriptedSession user{""};
  std::map<std::string, std::string> served;
};

}  // namespace mivora::net::testing
