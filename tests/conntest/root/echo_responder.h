// Answers echo requests in a namespace whose kernel does not
// (net.ipv4.icmp_echo_ignore_all), from a raw socket of the test's own, as a
// plan says: late, with another identifier, damaged, or with an ICMP error
// that quotes the request or another one. Each datagram goes out with the
// time-to-live its step names, so a test can tell which one was taken.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "conntest/echo_request.h"
#include "network_namespaces.h"

namespace mivora::conntest::testing {

enum class Answer {
  Reply,                    // the echo reply
  ForeignReply,             // an echo reply with another identifier
  Truncated,                // the first six bytes of the echo reply
  BadChecksum,              // the echo reply with a wrong checksum
  UnreachableQuotingIt,     // "host unreachable" about the request
  UnreachableQuotingOther,  // "host unreachable" about another request
};

struct Step {
  Answer answer;
  int delayMilliseconds;  // after the previous step (the first: after the request arrived)
  int timeToLive;
};

class EchoResponder {
 public:
  // Answers the first echo request that arrives in the namespace; ready()
  // tells whether it listens.
  EchoResponder(const std::string& name, std::vector<Step> plan) : plan_(std::move(plan)) {
    thread_ = std::thread([this, name] {
      if (!RunInNamespace(name, false, [this] { Serve(); })) listening_.store(-1);
    });
    while (listening_.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~EchoResponder() {
    stop_.store(true);
    thread_.join();
  }
  bool ready() const { return listening_.load() == 1; }
  // Whether the whole plan went out, given up to two seconds to finish it.
  bool Answered() const {
    for (int i = 0; i < 200 && !answered_.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return answered_.load();
  }

 private:
  using Bytes = std::vector<std::uint8_t>;

  static void Seal(Bytes& icmp) {
    icmp[2] = icmp[3] = 0;
    const std::uint16_t checksum = InternetChecksum(icmp);
    icmp[2] = static_cast<std::uint8_t>(checksum);
    icmp[3] = static_cast<std::uint8_t>(checksum >> 8);
  }

  // request: the datagram as received, IPv4 header first.
  static Bytes Make(Answer answer, const Bytes& request) {
    const std::size_t header = static_cast<std::size_t>(request[0] & 0x0F) * 4;
    Bytes reply(request.begin() + static_cast<long>(header), request.end());
    reply[0] = 0;
    Seal(reply);
    switch (answer) {
      case Answer::Reply: return reply;
      case Answer::ForeignReply:
        reply[4] ^= 0x5A;
        Seal(reply);
        return reply;
      case Answer::Truncated: return Bytes(reply.begin(), reply.begin() + 6);
      case Answer::BadChecksum:
        reply[2] ^= 0x01;
        return reply;
      case Answer::UnreachableQuotingIt:
      case Answer::UnreachableQuotingOther: break;
    }
    Bytes error = {3, 1, 0, 0, 0, 0, 0, 0};
    error.insert(error.end(), request.begin(), request.begin() + static_cast<long>(header + 8));
    if (answer == Answer::UnreachableQuotingOther) error[8 + header + 6] ^= 0x5A;  // its sequence number
    Seal(error);
    return error;
  }

  bool Pause(int milliseconds) {
    for (int waited = 0; waited < milliseconds && !stop_.load(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !stop_.load();
  }

  void Serve() {
    const int s = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    listening_.store(s >= 0 ? 1 : -1);
    if (s < 0) return;
    Bytes request(1500);
    sockaddr_in from{};
    for (;;) {
      pollfd watched{s, POLLIN, 0};
      if (stop_.load()) break;
      if (poll(&watched, 1, 50) <= 0) continue;
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(s, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n < 28) continue;
      const std::size_t header = static_cast<std::size_t>(request[0] & 0x0F) * 4;
      if (static_cast<std::size_t>(n) < header + 8 || request[header] != 8) continue;  // not an echo request
      request.resize(static_cast<std::size_t>(n));
      for (const Step& step : plan_) {
        if (!Pause(step.delayMilliseconds)) break;
        const Bytes datagram = Make(step.answer, request);
        setsockopt(s, SOL_IP, IP_TTL, &step.timeToLive, sizeof step.timeToLive);
        sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
      }
      answered_.store(true);
      break;
    }
    close(s);
  }

  std::vector<Step> plan_;
  std::thread thread_;
  std::atomic<int> listening_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> answered_{false};
};

}  // namespace mivora::conntest::testing
