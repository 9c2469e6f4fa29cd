// Which datagram is the answer, over both kinds of ICMP socket: in a
// namespace whose kernel does not answer echo requests, the test's own raw
// socket answers late, with another identifier, damaged, or with an error
// about the request or about another one. Also: hosts that do not resolve,
// and no ICMP socket at all.
#include <chrono>
#include <string>

#include "clock/test_clock.h"
#include "credentials/sign_in_key.h"
#include "echo_responder.h"
#include "registry/reg_key.h"
#include "root_fixture.h"
#include "runtime/utf.h"

namespace mivora::conntest::testing {
namespace {

using zyvo::sockets::IcmpSocketKind;

class ReplyRulesTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    name = NamespaceOrSkip("replies");
  }

  // Pings 127.0.0.1 from a thread in the namespace over a socket of the kind.
  PingAnswer PingFromNamespace(IcmpSocketKind kind, const std::string& host = "127.0.0.1") {
    PingAnswer answer;
    const bool datagram = kind == IcmpSocketKind::Datagram;
    EXPECT_TRUE(RunInNamespace(name, datagram, [&] {
      const auto socket = zyvo::sockets::IcmpSocket::Open();
      ASSERT_TRUE(socket);
      ASSERT_EQ(socket->kind(), kind) << "the test takes the path it means to";
      answer = Ping(host);
    }));
    return answer;
  }

  std::string name;
};

struct RuleCase {
  std::string name;
  std::vector<Step> plan;
  HRESULT expected;
  int timeToLive = 0;   // of the datagram that must be taken
  int atLeastMs = 0;    // the round trip it must show
};

TEST_F(ReplyRulesTest, OnlyAnAnswerToTheRequestCounts) {
  if (name.empty()) return;
  ASSERT_TRUE(NetworkNamespaces::Sysctl(name, "net.ipv4.icmp_echo_ignore_all=1"));
  OpenPingGroupRange(name);
  const std::vector<RuleCase> cases = {
      {"the answer after 1.2 seconds", {{Answer::Reply, 1200, 77}}, E_PENDING},
      {"another identifier first", {{Answer::ForeignReply, 0, 99}, {Answer::Reply, 200, 77}}, S_OK, 77, 190},
      {"damaged first", {{Answer::Truncated, 0, 98}, {Answer::BadChecksum, 0, 97}, {Answer::Reply, 100, 77}}, S_OK,
       77, 90},
      {"an error about another request, then one about ours",
       {{Answer::UnreachableQuotingOther, 0, 96}, {Answer::UnreachableQuotingIt, 100, 55}}, S_OK, 55, 90},
      {"only answers that are not ours", {{Answer::ForeignReply, 0, 99}, {Answer::UnreachableQuotingOther, 300, 96}},
       E_PENDING},
  };
  for (IcmpSocketKind kind : {IcmpSocketKind::Raw, IcmpSocketKind::Datagram}) {
    for (const RuleCase& c : cases) {
      SCOPED_TRACE((kind == IcmpSocketKind::Raw ? "raw socket: " : "datagram socket: ") + c.name);
      const EchoResponder responder(name, c.plan);
      ASSERT_TRUE(responder.ready());
      const PingAnswer a = PingFromNamespace(kind);
      EXPECT_TRUE(responder.Answered()) << "the responder heard the request";
      EXPECT_EQ(a.hr, c.expected);
      EXPECT_EQ(a.address.Utf8(), "127.0.0.1");
      EXPECT_EQ(a.bytes, 32);
      if (c.expected == S_OK) {
        EXPECT_EQ(a.timeToLive, c.timeToLive);
        EXPECT_GE(a.time, c.atLeastMs) << "the time of the answer, not of what came before";
        EXPECT_LT(a.time, 1000);
      } else {
        EXPECT_EQ(a.time, -1);
        EXPECT_EQ(a.timeToLive, -7) << "left alone";
      }
    }
  }
}

TEST_F(ReplyRulesTest, HostsThatDoNotResolve) {
  if (name.empty()) return;
  // No list file: the service list's slots stay empty.
  zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
      .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(profile.Path("no-such-list.xml")));
  for (const std::string host : {"no-such-host.invalid", "", "   ", "127.0.0.1:port"}) {
    SCOPED_TRACE("\"" + host + "\"");
    PingAnswer a;
    a.address = zyvo::Bstr(std::string_view("unchanged"));
    EXPECT_TRUE(RunInNamespace(name, false, [&] {
      a.hr = NewConnectionTest()->Ping(zyvo::Bstr(host).Get(), a.address.InOut(), &a.bytes, &a.time, &a.timeToLive);
    }));
    EXPECT_EQ(a.hr, E_INVALIDARG);
    EXPECT_EQ(a.address.Utf8(), "unchanged");
    EXPECT_EQ(a.time, -1);
    RouteAnswer r;
    EXPECT_TRUE(RunInNamespace(name, false, [&] { r = TraceRoute(host); }));
    EXPECT_EQ(r.hr, E_INVALIDARG);
    EXPECT_EQ(r.hops, -7);
  }
}

// Without CAP_NET_RAW and with the namespace's ping group range left closed
// (its default), neither kind of ICMP socket can be had: the methods fail,
// and the demo says why it skips its ping.
TEST_F(ReplyRulesTest, WithoutAnyIcmpSocket) {
  if (name.empty()) return;
  PingAnswer a;
  RouteAnswer r;
  EXPECT_TRUE(RunInNamespace(name, true, [&] {
    ASSERT_FALSE(zyvo::sockets::IcmpSocket::Open()) << "the namespace's ping group range is open";
    a = Ping("127.0.0.1");
    r = TraceRoute("127.0.0.1");
  }));
  EXPECT_EQ(a.hr, E_FAIL);
  EXPECT_EQ(a.time, -1);
  EXPECT_EQ(a.address.Get(), nullptr);
  EXPECT_EQ(r.hr, E_FAIL);
  EXPECT_EQ(r.hops, -7);

  Register();
  zyvo::testing::ProgramResult run = Mivora(name, true, {"ping", "127.0.0.1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "time     -1 ms\nstatus   0x80004005 (E_FAIL)\n");
  run = Mivora(name, true, {"demo"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(" skipped Ping the emulator: this system allows no ICMP socket"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(" done    Speed-test the emulator: the speed test resource: 1048576 bytes"),
            std::string::npos)
      << "the demo goes on\n" << run.output;
}

// The pause between hops is the replaceable clock's Sleep: on the test clock
// it takes no time, yet the clock moves on by the second.
TEST_F(ReplyRulesTest, TraceRouteOnLoopbackPausesThroughTheClock) {
  if (name.empty()) return;
  OpenPingGroupRange(name);
  for (IcmpSocketKind kind : {IcmpSocketKind::Raw, IcmpSocketKind::Datagram}) {
    SCOPED_TRACE(kind == IcmpSocketKind::Raw ? "raw socket" : "datagram socket");
    const zyvo::clock::TestClock clock;
    const auto before = clock.Now();
    const auto wallBefore = std::chrono::steady_clock::now();
    RouteAnswer r;
    EXPECT_TRUE(RunInNamespace(name, kind == IcmpSocketKind::Datagram, [&] { r = TraceRoute("127.0.0.1"); }));
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.hops, 1) << "the destination answers at once";
    EXPECT_EQ(r.route.Utf8(), "127.0.0.1 [localhost]|");
    EXPECT_EQ(r.address.Utf8(), "127.0.0.1");
    EXPECT_GE(clock.Now() - before, std::chrono::milliseconds(1000)) << "one pause of a second";
    EXPECT_LT(std::chrono::steady_clock::now() - wallBefore, std::chrono::milliseconds(1000))
        << "the pause was the test clock's";
  }
}

}  // namespace
}  // namespace mivora::conntest::testing
