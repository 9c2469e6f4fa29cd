// The tour's connection tests through the ConnectionTest class, against the
// addresses of the emulator's service list: ping, speed test, URL test.
#include "demo_steps.h"
#include "sockets/icmp_socket.h"

namespace mivora::demo {
namespace {

// The status line the connection test commands end with, else why they failed.
std::string StatusOf(const CommandRun& run) {
  const std::string status = run.Field("status ");
  return status.empty() ? run.Why() : status;
}

StepResult Ping(Tour& tour) {
  if (!zyvo::sockets::IcmpSocket::Open())
    return Skipped("this system allows no ICMP socket (raw sockets need CAP_NET_RAW, ICMP datagram sockets a "
                   "group within net.ipv4.ping_group_range)");
  const CommandRun run = tour.Run(kPingCommand, {});
  if (!run.ok()) return Failed(StatusOf(run));
  return Done("the ping address's host " + run.Field("address ") + " answered " + run.Field("bytes ") +
              " bytes in " + run.Field("time ") + ", time-to-live " + run.Field("ttl "));
}

StepResult SpeedTest(Tour& tour) {
  const CommandRun run = tour.Run(kSpeedTestCommand, {});
  if (!run.ok()) return Failed(StatusOf(run));
  return Done("the speed test resource: " + run.Field("bytes ") + " bytes in " + run.Field("time ") + ", " +
              run.Field("rate ") + " (bytes per millisecond)");
}

StepResult UrlTest(Tour& tour, const DemoSite& site) {
  const std::string url = site.HttpUrl("/");
  const CommandRun run = tour.Run(kUrlTestCommand, {url});
  if (!run.ok()) return Failed(StatusOf(run));
  return Done(url + " can be reached");
}

}  // namespace

void ConnectionSteps(Tour& tour, DemoSite& site) {
  tour.Step("Ping the emulator", [&] { return Ping(tour); });
  tour.Step("Speed-test the emulator", [&] { return SpeedTest(tour); });
  tour.Step("Test that the emulator can be reached", [&] { return UrlTest(tour, site); });
}

}  // namespace mivora::demo
