// Trace routes through two routers as mivora runs them, in the source
// namespace of a small network (route_topology.h): silent routers, a host
// name from the hosts file, the next hop as destination, both kinds of ICMP
// socket, and the silent hop's text in German.
#include "route_topology.h"
#include "root_fixture.h"

namespace mivora::conntest::testing {
namespace {

// Each test runs mivora as a child process in the source namespace and checks its printed lines
// against ones built with the same column layout. SetUp builds a fresh network, then opens ICMP
// datagram sockets to every group and registers the build, so a test body only has to silence
// routers before it traces. Where the network or the nftables rule cannot be made, the test is
// skipped instead of failing.
class TraceRouteTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    std::string error;
    // GTEST_SKIP returns from SetUp here, and GoogleTest then leaves out the test body, so no test
    // runs on a half-built network.
    if (!topology.Build(namespaces, error)) GTEST_SKIP() << "the test network cannot be made here: " << error;
    OpenPingGroupRange(topology.source);
    Register();
  }

  // Silences the router; false after a skip.
  bool Silence(const std::string& router) {
    std::string error;
    if (RouteTopology::Silence(router, error)) return true;
    // The skip inside SkipBecause returns only from that function, so the false below is what
    // tells the caller to leave; otherwise the trace would run through a router that still
    // answers.
    SkipBecause("nftables cannot filter in the namespace: " + error);
    return false;
  }

  zyvo::testing::ProgramResult TraceRouteFromSource(const std::string& host, bool withoutRawSockets) {
    return Mivora(topology.source, withoutRawSockets, {"traceroute", host});
  }

  static std::string Line(const std::string& label, const std::string& value) {
    // The value starts in column ten: "hops" gets five spaces. The label may have nine characters
    // at most, as the unsigned subtraction would wrap to a huge count beyond that.
    return label + std::string(9 - label.size(), ' ') + value + "\n";
  }

  RouteTopology topology;
};

TEST_F(TraceRouteTest, BehindASilentRouter) {
  // The rule sits in the output hook, which sees only packets the router itself sends. Forwarded
  // ones still pass, so hop 3 answers from behind the silent hop 2.
  if (!Silence(topology.routerTwo)) return;
  for (bool withoutRawSockets : {false, true}) {
    SCOPED_TRACE(withoutRawSockets ? "ICMP datagram sockets" : "raw sockets");
    const zyvo::testing::ProgramResult run = TraceRouteFromSource(kDestination, withoutRawSockets);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, Line("address", kDestination) + Line("hops", "3") +
                              Line("1", std::string(kRouterOne) + " [router-one]") + Line("2", "Unidentified Node") +
                              Line("3", kDestination) +
                              Line("route", std::string(kRouterOne) + " [router-one]|Unidentified Node|" +
                                                kDestination + "|") +
                              Line("status", "0x00000000 (S_OK)"));
  }
}

TEST_F(TraceRouteTest, BehindTwoSilentRouters) {
  if (!Silence(topology.routerOne) || !Silence(topology.routerTwo)) return;
  const zyvo::testing::ProgramResult run = TraceRouteFromSource(kDestination, false);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(Line("hops", "3")), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(Line("route", std::string("Unidentified Node|Unidentified Node|") + kDestination + "|")),
            std::string::npos)
      << run.output;
}

TEST_F(TraceRouteTest, ThroughRoutersThatAnswer) {
  const zyvo::testing::ProgramResult run = TraceRouteFromSource(kDestination, true);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(Line("route", std::string(kRouterOne) + " [router-one]|" + kRouterTwo + "|" +
                                              kDestination + "|")),
            std::string::npos)
      << "a hop without a name is its address alone\n" << run.output;
}

TEST_F(TraceRouteTest, TheNextHopAnswersAtOnce) {
  const zyvo::testing::ProgramResult run = TraceRouteFromSource(kRouterOne, false);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(Line("hops", "1")), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(Line("route", std::string(kRouterOne) + " [router-one]|")), std::string::npos)
      << run.output;
}

TEST_F(TraceRouteTest, ASilentHopInGerman) {
  if (!Silence(topology.routerOne)) return;
  profile.Set("ZYVO_COMMON_FILES", std::string(ZYVO_BUILD_DIR) + "/common");
  profile.Set("LANG", "de_DE.UTF-8");
  // LC_ALL and LC_MESSAGES outrank LANG by POSIX rules, and gettext puts LANGUAGE before them; a
  // value inherited from the caller's shell could change the expected text.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) profile.Set(name, "");
  const zyvo::testing::ProgramResult run = TraceRouteFromSource(kRouterTwo, false);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(Line("route", std::string("Nicht identifizierter Knoten|") + kRouterTwo + "|")),
            std::string::npos)
      << run.output;
}

// Each router on the way takes one off the answer's time-to-live.
TEST_F(TraceRouteTest, PingThroughTheRouters) {
  for (bool withoutRawSockets : {false, true}) {
    SCOPED_TRACE(withoutRawSockets ? "ICMP datagram sockets" : "raw sockets");
    const zyvo::testing::ProgramResult run = Mivora(topology.source, withoutRawSockets, {"ping", kDestination});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Linux sends the reply with 64 by default; router two makes it 63 and router one 62.
    EXPECT_NE(run.output.find(Line("ttl", "62")), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace mivora::conntest::testing
