// What the ICMP tests share: a throw-away profile (with the build registered
// for the mivora processes some tests start), connection test objects made
// in-process, and skips that say which capability is missing, decided by
// trying it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conntest/connection_test.h"
#include "network_namespaces.h"
#include "run_program.h"
#include "sockets/icmp_socket.h"
#include "temp_profile.h"
#include "zyvo/com_ptr.h"

namespace mivora::conntest::testing {

struct PingAnswer {
  HRESULT hr = E_UNEXPECTED;
  zyvo::Bstr address;
  LONG bytes = -7, time = -7, timeToLive = -7;  // values no call gives
};

struct RouteAnswer {
  HRESULT hr = E_UNEXPECTED;
  zyvo::Bstr address, route;
  LONG hops = -7;
};

class RootFixture : public ::testing::Test {
 protected:
  static zyvo::ComPtr<IConnectionTest> NewConnectionTest() {
    zyvo::ComPtr<IConnectionTest> test;
    EXPECT_EQ(CConnectionTest::CreateInstance(nullptr, IID_IConnectionTest,
                                              test.ReleaseAndGetVoidAddressOf()),
              S_OK);
    return test;
  }
  static PingAnswer Ping(const std::string& host) {
    PingAnswer a;
    a.hr = NewConnectionTest()->Ping(zyvo::Bstr(host).Get(), a.address.InOut(), &a.bytes, &a.time, &a.timeToLive);
    return a;
  }
  static RouteAnswer TraceRoute(const std::string& host) {
    RouteAnswer a;
    a.hr = NewConnectionTest()->TraceRoute(zyvo::Bstr(host).Get(), a.address.InOut(), &a.hops, a.route.InOut());
    return a;
  }

  // Registers the build for the mivora processes of the test.
  static void Register() {
    const zyvo::testing::ProgramResult run =
        zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"register", "--user"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  // mivora with the words, in the namespace (none: this one), optionally
  // without CAP_NET_RAW (setpriv), so that only ICMP datagram sockets are left.
  static zyvo::testing::ProgramResult Mivora(const std::string& name, bool withoutRawSockets,
                                             const std::vector<std::string>& words) {
    std::vector<std::string> command;
    if (withoutRawSockets) command = {"setpriv", "--inh-caps=-net_raw", "--bounding-set=-net_raw", "--"};
    command.push_back(zyvo::testing::BuildProgram("mivora"));
    command.insert(command.end(), words.begin(), words.end());
    if (name.empty()) return zyvo::testing::RunProgram(command[0], {command.begin() + 1, command.end()});
    return NetworkNamespaces::Exec(name, command);
  }

  void SetUp() override { profile.Set("ZYVO_UI", "headless"); }

  // A namespace with loopback up; empty after a skip (the test returns then).
  std::string NamespaceOrSkip(const std::string& role) {
    std::string error;
    const std::string name = namespaces.Add(role, error);
    if (name.empty()) SkipBecause("network namespaces cannot be made here (" + error + ")");
    return name;
  }
  // Lets ICMP datagram sockets be made in the namespace by every group.
  static void OpenPingGroupRange(const std::string& name) {
    ASSERT_TRUE(NetworkNamespaces::Sysctl(name, "net.ipv4.ping_group_range=0 2147483647"));
  }

  // Marks the test skipped; the test itself returns.
  static void SkipBecause(const std::string& why) { GTEST_SKIP() << why; }

  zyvo::testing::TempProfile profile;
  NetworkNamespaces namespaces;
};

}  // namespace mivora::conntest::testing
