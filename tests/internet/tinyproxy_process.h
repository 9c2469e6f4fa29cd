// tinyproxy on a loopback port, asking for Basic proxy credentials, for as
// long as the object lives. Started() is false when tinyproxy is not
// installed or does not come up.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "loopback_sockets.h"

namespace zyvo::testing {

class TinyproxyProcess {
 public:
  TinyproxyProcess(const std::filesystem::path& folder, const std::string& user, const std::string& password) {
    int port;
    {
      LoopbackSocket probe;  // a free port, given back at once
      port = probe.port();
    }
    port_ = port;
    const std::filesystem::path config = folder / "tinyproxy.conf";
    std::ofstream(config) << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nBasicAuth " << user << " "
                          << password << "\nLogLevel Critical\n";
    pid_ = fork();
    if (pid_ == 0) {
      execlp("tinyproxy", "tinyproxy", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready when it takes connections; bounded so that a broken install only skips.
    for (int attempt = 0; attempt < 100 && !started_ && pid_ > 0; ++attempt) {
      started_ = Accepts();
      if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int status;
      if (!started_ && waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    }
  }
  ~TinyproxyProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  TinyproxyProcess(const TinyproxyProcess&) = delete;
  TinyproxyProcess& operator=(const TinyproxyProcess&) = delete;

  bool Started() const { return started_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  bool Accepts() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }

  int port_ = 0;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace zyvo::testing
