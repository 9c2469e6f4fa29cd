// A stand-in proxy on loopback that asks for Basic credentials and, when a
// request brings some, closes the connection without an answer: the proxy
// that drops the connection after its 407. Requests without credentials get
// the 407 on a kept-alive connection. It counts the requests that brought
// credentials.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "free_port.h"

namespace zyvo::testing {

class DroppingProxy {
 public:
  DroppingProxy() : listener_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address = LoopbackAddress(0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~DroppingProxy() {
    stop_ = true;
    thread_.join();
    for (std::thread& t : connections_) t.join();
    close(listener_);
  }
  DroppingProxy(const DroppingProxy&) = delete;
  DroppingProxy& operator=(const DroppingProxy&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int dropped() const { return dropped_; }

 private:
  // Each connection on a thread of its own: a client may open a new one while
  // it keeps the first.
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      connections_.emplace_back([this, connection] {
        Answer(connection);
        close(connection);
      });
    }
  }

  void Answer(int connection) {
    std::string received;
    while (!stop_) {
      const std::size_t end = received.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::string head = received.substr(0, end);
        received.erase(0, end + 4);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        if (head.find("\r\nproxy-authorization:") != std::string::npos) {
          ++dropped_;
          return;
        }
        static constexpr char kChallenge[] =
            "HTTP/1.1 407 Proxy Authentication Required\r\n"
            "Proxy-Authenticate: Basic realm=\"zyvo-test\"\r\nContent-Length: 0\r\n\r\n";
        if (send(connection, kChallenge, sizeof kChallenge - 1, MSG_NOSIGNAL) < 0) return;
        continue;
      }
      pollfd ready{connection, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      received.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> dropped_{0};
  std::thread thread_;
  std::vector<std::thread> connections_;  // only the serving thread adds to it
};

}  // namespace zyvo::testing
