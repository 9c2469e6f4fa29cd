// A web server that is not the portal: it listens on 127.0.0.2 (while the
// emulator's service list names 127.0.0.1), refuses every request with 403
// and keeps the targets it was asked for, so a test can see whether anything
// of the user's (a token) reached it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zyvo::testing {

class ForeignServer {
 public:
  ForeignServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        targets_.push_back(req.target);
      }
      res.status = 403;
      res.set_content("not for you", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.2");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would not end it.
    for (int waited = 0; !server_.is_running() && waited < 10000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ForeignServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  ForeignServer(const ForeignServer&) = delete;
  ForeignServer& operator=(const ForeignServer&) = delete;

  bool ok() const { return port_ > 0; }
  std::string Url(const std::string& path) const { return "http://127.0.0.2:" + std::to_string(port_) + path; }
  // The request targets ("/a?b") received so far.
  std::vector<std::string> Targets() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
};

}  // namespace zyvo::testing
