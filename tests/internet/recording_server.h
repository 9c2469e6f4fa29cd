// A stand-in server on loopback, as a proxy or where a test must see the
// request's exact bytes: it takes one request per connection, records its
// head (request line and header lines), answers what its script says and
// closes the connection.
#pragma once

#include <poll.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_sockets.h"

namespace zyvo::testing {

class RecordingServer {
 public:
  using Script = std::function<std::string(const std::string& head)>;

  explicit RecordingServer(Script script) : script_(std::move(script)) {
    listener_.Listen();
    thread_ = std::thread([this] { Serve(); });
  }
  ~RecordingServer() {
    stop_ = true;
    thread_.join();
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(listener_.port()); }
  std::vector<std::string> Heads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
  }

  static std::string Answer407() {
    return "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
           "Content-Length: 0\r\nConnection: close\r\n\r\n";
  }

 private:
  static bool WaitReadable(int fd, int milliseconds) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, milliseconds) == 1;
  }

  void Serve() {
    while (!stop_) {
      if (!WaitReadable(listener_.fd(), 50)) continue;
      const int client = accept(listener_.fd(), nullptr, nullptr);
      if (client < 0) continue;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos && WaitReadable(client, 5000)) {
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        heads_.push_back(head);
      }
      const std::string answer = script_(head);
      if (write(client, answer.data(), answer.size()) < 0) {
        // the client went away; nothing to answer
      }
      close(client);
    }
  }

  Script script_;
  LoopbackSocket listener_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace zyvo::testing
