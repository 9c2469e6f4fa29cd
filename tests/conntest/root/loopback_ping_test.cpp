// Ping of the loopback address in the test's own namespace: the host forms,
// the service list's address, and mivora ping as a user runs it.
#include <filesystem>
#include <fstream>

#include "credentials/sign_in_key.h"
#include "portal/service_list.h"
#include "registry/reg_key.h"
#include "root_fixture.h"
#include "runtime/utf.h"

namespace mivora::conntest::testing {
namespace {

class LoopbackPingTest : public RootFixture {
 protected:
  // Opens a socket as a probe and drops it at once. Skipping here keeps the test bodies from
  // running, so a machine without the permission reports skipped tests instead of failed pings.
  void SetUp() override {
    RootFixture::SetUp();
    if (!zyvo::sockets::IcmpSocket::Open())
      GTEST_SKIP() << "this system allows no ICMP socket (no CAP_NET_RAW, and net.ipv4.ping_group_range "
                      "leaves out the user's groups)";
  }
};

TEST_F(LoopbackPingTest, TheHostMayBeANameAnAddressOrAWebAddress) {
  // The forms cover surrounding white space, a name to resolve, a scheme in capitals, and a port
  // with a path. All must come down to the same loopback address.
  for (const std::string host : {"127.0.0.1", " \t127.0.0.1\n", "localhost", "HTTP://localhost/some/path",
                                 "https://127.0.0.1:8443/a/b"}) {
    SCOPED_TRACE(host);
    const PingAnswer a = Ping(host);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.address.Utf8(), "127.0.0.1");
    EXPECT_EQ(a.bytes, 32);
    EXPECT_GE(a.time, 0);
    EXPECT_LT(a.time, 1000) << "an answer within the second";
    EXPECT_EQ(a.timeToLive, 64) << "loopback keeps the sender's time-to-live";
  }
}

TEST_F(LoopbackPingTest, AnEmptyHostIsTheServiceListsPingAddress) {
  zyvo::portal::ServiceAddresses addresses = zyvo::portal::AddressesFor(1, 2);
  // Scheme, port and path are cut off before the ping, leaving localhost, so nothing has to listen
  // on this port.
  addresses.pingTest = "http://localhost:41234/ping.txt";
  const std::string list = profile.Path("mivorauris.xml");
  std::ofstream(list) << zyvo::portal::ServiceListXml(addresses);
  // The registry value leads the methods to the list file, so both must be in place before the
  // calls with an empty host below.
  zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
      .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(list));
  const PingAnswer a = Ping("");
  EXPECT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.address.Utf8(), "127.0.0.1");
  // An empty host takes the same list address here. The route shows one hop: its address, its name
  // in brackets and a closing bar.
  const RouteAnswer r = TraceRoute("");
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(r.route.Utf8(), "127.0.0.1 [localhost]|");
}

TEST_F(LoopbackPingTest, MivoraPingPrintsTheTimeAndTheTimeToLive) {
  Register();
  const zyvo::testing::ProgramResult run = Mivora("", false, {"ping", "127.0.0.1"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The pieces are searched for one by one because the measured time varies from run to run.
  for (const char* line : {"address  127.0.0.1\n", "bytes    32\n", " ms\n", "ttl      64\n",
                           "status   0x00000000 (S_OK)\n"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  // A failed ping prints its time as -1 ms, which the search for " ms" alone would accept.
  EXPECT_EQ(run.output.find("time     -1"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace mivora::conntest::testing
