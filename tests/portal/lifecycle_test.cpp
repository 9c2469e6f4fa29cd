// Starting and stopping the in-process emulator: its folders and its ports.
#include <unistd.h>

#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

namespace fs = std::filesystem;
using portal::PortalEmulator;

// Creates and destroys emulators directly, without the shared fixture, because their start and end
// are what is tested. The tests look at what is on disk and which ports answer before and after
// those points, and at the reason Start gives when it returns false. This helper supplies a fresh
// folder where a test needs a root of its own: mkdtemp fills in the X characters in place, and an
// empty path reports failure.
fs::path MakeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/portal-test-XXXXXX";
  return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

TEST(PortalLifecycle, GivenRootIsFilledAndLeftInPlace) {
  const fs::path root = MakeTempFolder() / "portal";
  {
    // The inner block destroys the emulator before the last check, which shows that a given root
    // outlives it.
    PortalEmulator portal({.root = root});
    std::string error;
    ASSERT_TRUE(portal.Start(error)) << error;
    EXPECT_EQ(portal.Root(), root);
    EXPECT_EQ(portal.CaFile(), root / "ca.pem");
    EXPECT_EQ(portal.ServiceListFile(), root / "site" / "mivorauris.xml");
    for (const char* file : {"ca.pem", "server-cert.pem", "server-key.pem", "site/mivorauris.xml",
                             "site/speedtest/speedtest.bin"}) {
      EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    }
  }
  EXPECT_TRUE(fs::exists(root / "ca.pem"));
  fs::remove_all(root.parent_path());
}

TEST(PortalLifecycle, OwnRootGoesWithTheEmulator) {
  fs::path root;
  {
    PortalEmulator portal;
    std::string error;
    ASSERT_TRUE(portal.Start(error)) << error;
    // Copied while the emulator runs, so that the path can still be looked up after Stop.
    root = portal.Root();
    EXPECT_TRUE(fs::exists(portal.CaFile()));
    portal.Stop();
    EXPECT_FALSE(fs::exists(root));
    EXPECT_NE(Fetch(portal.HttpUrl() + "/").code, CURLE_OK) << "nothing listens after Stop";
  }
}

TEST(PortalLifecycle, PortInUseIsRefusedAndNotShared) {
  PortalEmulator first;
  std::string error;
  ASSERT_TRUE(first.Start(error)) << error;
  // Each pass fixes one port to a number the first emulator already holds, so the failure can be
  // tied to that listener's name.
  for (const auto& [options, which] : {std::pair{portal::PortalOptions{.httpPort = first.HttpPort()}, "HTTP"},
                                       {portal::PortalOptions{.httpsPort = first.HttpsPort()}, "HTTPS"}}) {
    PortalEmulator second(options);
    // Cleared so that text from the previous pass cannot satisfy the search below.
    error.clear();
    EXPECT_FALSE(second.Start(error)) << which;
    EXPECT_NE(error.find(which), std::string::npos) << error;
  }
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Fetch(first.HttpUrl() + "/speedtest/speedtest.bin").status, 200) << "every connection reaches the first";
  }
}

TEST(PortalLifecycle, StartsOnlyOnce) {
  PortalEmulator portal;
  std::string error;
  ASSERT_TRUE(portal.Start(error)) << error;
  EXPECT_FALSE(portal.Start(error));
  EXPECT_FALSE(error.empty());
}

TEST(PortalLifecycle, UnwritableRootFailsWithTheReason) {
  // Linux lets nobody create folders directly in /proc, not even root, so this fails whichever
  // user runs the tests.
  PortalEmulator portal({.root = "/proc/portal-root"});
  std::string error;
  EXPECT_FALSE(portal.Start(error));
  EXPECT_NE(error.find("/proc/portal-root"), std::string::npos) << error;
}

}  // namespace
}  // namespace zyvo::testing
