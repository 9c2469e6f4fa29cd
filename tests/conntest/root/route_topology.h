// A small network of namespaces for trace routes: a source, two routers and
// a destination in a row, joined by veth pairs.
//
//   source 10.1.1.2 -- 10.1.1.1 router-one 10.1.2.1 -- 10.1.2.2 router-two 10.1.3.1 -- 10.1.3.2 destination
//
// The source's hosts file names router-one, so its hop carries a host name;
// the others have none. A router made silent drops its own "time exceeded"
// messages (an nftables rule in its namespace).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "network_namespaces.h"

namespace mivora::conntest::testing {

inline constexpr char kRouterOne[] = "10.1.1.1";
inline constexpr char kRouterTwo[] = "10.1.2.2";
inline constexpr char kDestination[] = "10.1.3.2";

class RouteTopology {
 public:
  // False with why in error when a namespace, link or route cannot be made.
  bool Build(NetworkNamespaces& namespaces, std::string& error) {
    const std::pair<std::string*, const char*> roles[] = {
        {&source, "source"}, {&routerOne, "router1"}, {&routerTwo, "router2"}, {&destination, "destination"}};
    for (const auto& [name, role] : roles) {
      *name = namespaces.Add(role, error);
      if (name->empty()) return false;
    }
    const std::vector<std::vector<std::string>> commands = {
        {"-n", source, "link", "add", "s0", "type", "veth", "peer", "name", "r1a", "netns", routerOne},
        {"-n", routerOne, "link", "add", "r1b", "type", "veth", "peer", "name", "r2a", "netns", routerTwo},
        {"-n", routerTwo, "link", "add", "r2b", "type", "veth", "peer", "name", "d0", "netns", destination},
        {"-n", source, "addr", "add", "10.1.1.2/24", "dev", "s0"},
        {"-n", routerOne, "addr", "add", "10.1.1.1/24", "dev", "r1a"},
        {"-n", routerOne, "addr", "add", "10.1.2.1/24", "dev", "r1b"},
        {"-n", routerTwo, "addr", "add", "10.1.2.2/24", "dev", "r2a"},
        {"-n", routerTwo, "addr", "add", "10.1.3.1/24", "dev", "r2b"},
        {"-n", destination, "addr", "add", "10.1.3.2/24", "dev", "d0"},
        {"-n", source, "link", "set", "s0", "up"},
        {"-n", routerOne, "link", "set", "r1a", "up"},
        {"-n", routerOne, "link", "set", "r1b", "up"},
        {"-n", routerTwo, "link", "set", "r2a", "up"},
        {"-n", routerTwo, "link", "set", "r2b", "up"},
        {"-n", destination, "link", "set", "d0", "up"},
        {"-n", source, "route", "add", "default", "via", "10.1.1.1"},
        {"-n", routerOne, "route", "add", "default", "via", "10.1.2.2"},
        {"-n", routerTwo, "route", "add", "default", "via", "10.1.2.1"},
        {"-n", destination, "route", "add", "default", "via", "10.1.3.1"},
    };
    for (const auto& words : commands) {
      const zyvo::testing::ProgramResult run = Ip(words);
      if (run.exitCode != 0) {
        error = "ip " + words[2] + " " + words[3] + ": " + run.output;
        return false;
      }
    }
    for (const std::string& router : {routerOne, routerTwo})
      if (!NetworkNamespaces::Sysctl(router, "net.ipv4.ip_forward=1")) {
        error = "no forwarding in " + router;
        return false;
      }
    NetworkNamespaces::EtcFile(source, "hosts", std::string(kRouterOne) + " router-one\n");
    return true;
  }

  // Makes the router stop sending "time exceeded"; false with why in error
  // when nftables cannot do it.
  static bool Silence(const std::string& router, std::string& error) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"nft", "add", "table", "ip", "zyvo_test"},
          {"nft", "add", "chain", "ip", "zyvo_test", "out", "{ type filter hook output priority 0; }"},
          {"nft", "add", "rule", "ip", "zyvo_test", "out", "icmp", "type", "time-exceeded", "drop"}}) {
      const zyvo::testing::ProgramResult run = NetworkNamespaces::Exec(router, words);
      if (run.exitCode != 0) {
        error = "nft: " + run.output;
        return false;
      }
    }
    return true;
  }

  std::string source, routerOne, routerTwo, destination;
};

}  // namespace mivora::conntest::testing
