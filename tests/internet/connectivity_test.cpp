// The connected-state check (the loopback interface counts) and the
// connection check of a URL.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>

#include <cstring>

#include "child_process.h"
#include "internet_test_support.h"
#include "loopback_sockets.h"

namespace {

using namespace zyvo::testing;

// Puts the machine in a known network state, or a server in a known place, and then checks what
// the two connectivity calls answer. The state tests work on a child's own network namespace and
// on this process's proxy variables. The URL test runs against the portal and then reads its
// request record. The child reports through its exit value: 0 for success, 1 to 3 for the step
// that failed, and this constant when no namespace could be made.
constexpr int kNoNamespace = 77;

bool SetLoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  // The flags read above are kept and IFF_UP is added, because SIOCSIFFLAGS writes the whole set.
  request.ifr_flags |= IFF_UP;
  ok = ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return ok;
}

TEST(ConnectedState, NetworkNamespaceWithOnlyLoopback) {
  // A new network namespace has just a loopback interface, and it is down.
  const int result = RunInChild([] {
    // Done in the child so that the test process keeps its own network.
    if (unshare(CLONE_NEWNET) != 0) return kNoNamespace;
    // Starts at 99 so that a call which fails without writing 0 is caught.
    DWORD flags = 99;
    if (InternetGetConnectedState(&flags, 0) || flags != 0) return 1;
    if (!SetLoopbackUp()) return 2;
    if (!InternetGetConnectedState(&flags, 0) || flags != INTERNET_CONNECTION_LAN) return 3;
    return 0;
  });
  if (result == kNoNamespace) GTEST_SKIP() << "no new network namespace (needs root): not checked";
  EXPECT_EQ(result, 0);
}

TEST(ConnectedState, ProxyEnvironmentIsReported) {
  ScopedEnvironment env;
  env.Unset("https_proxy");
  env.Unset("HTTPS_PROXY");
  env.Unset("http_proxy");
  DWORD flags = 0;
  ASSERT_TRUE(InternetGetConnectedState(&flags, 0)) << "this machine has its loopback interface up";
  EXPECT_EQ(flags, INTERNET_CONNECTION_LAN);
  env.Set("http_proxy", "http://127.0.0.1:3128");
  ASSERT_TRUE(InternetGetConnectedState(&flags, 0));
  EXPECT_EQ(flags, INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_PROXY);
}

class ConnectionCheck : public PortalTest {};

TEST_F(ConnectionCheck, ConnectsToTheUrlsServerDirectly) {
  env_.Set("http_proxy", "http://127.0.0.1:1");  // a proxy that is not there is not used
  LoopbackSocket closed;
  struct Case {
    std::u16string url;
    bool reachable;
    DWORD error;
  };
  const Case cases[] = {
      {HttpUrl("/anything"), true, 0},
      {HttpsUrl("/"), true, 0},
      {U16("http://localhost:" + std::to_string(portal_.HttpPort())), true, 0},
      {U16("http://127.0.0.1:" + std::to_string(closed.port()) + "/"), false, ERROR_INTERNET_CANNOT_CONNECT},
      {u"127.0.0.1", false, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"", false, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.url));
    EXPECT_EQ(InternetCheckConnection(c.url.c_str(), FLAG_ICC_FORCE_CONNECTION, 0), c.reachable ? TRUE : FALSE);
    if (!c.reachable) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  EXPECT_TRUE(portal_.Requests().empty()) << "the check sends no request";
  // Without FLAG_ICC_FORCE_CONNECTION even the reachable portal gives FALSE, with a parameter
  // error.
  EXPECT_FALSE(InternetCheckConnection(HttpUrl("/").c_str(), 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
