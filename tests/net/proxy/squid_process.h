// squid on a free loopback port, asking for Basic proxy credentials checked
// by its password-file helper, for as long as the object lives. It lets
// through the users it is given (any other credentials get a 407) and
// forwards plain requests and CONNECT tunnels to any address. Installed() is
// false when squid's helper or openssl is missing, Started() also when squid
// did not come up. Its files are in a folder of its own that its
// unprivileged user (squid drops root) can read.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "free_port.h"
#include "run_program.h"

namespace zyvo::testing {

using ProxyUsers = std::vector<std::pair<std::string, std::string>>;  // name, password

class SquidProcess {
 public:
  explicit SquidProcess(const ProxyUsers& users) {
    char pattern[] = "/tmp/zyvo-squid-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    if (!WritePasswords(users)) return;
    installed_ = true;
    // A port found free can be taken by another test before squid binds it:
    // squid then exits, and another port is tried.
    for (int start = 0; start < 3 && !started_; ++start) Start();
  }
  ~SquidProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  SquidProcess(const SquidProcess&) = delete;
  SquidProcess& operator=(const SquidProcess&) = delete;

  // squid, its helper and openssl are there, so a test can expect it to start.
  bool Installed() const { return installed_; }
  bool Started() const { return started_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  static constexpr const char* kHelper = "/usr/lib/squid/basic_ncsa_auth";

  void Start() {
    port_ = FreeLoopbackPort();
    const std::filesystem::path config = folder_ / "squid.conf";
    std::ofstream(config) << "http_port 127.0.0.1:" << port_ << "\n"
                          << "visible_hostname zyvo-test\n"
                             "pid_filename none\n"
                             "cache_effective_user nobody\n"
                             "cache_log /dev/null\n"
                             "access_log none\n"
                             "cache deny all\n"
                             "cache_mem 8 MB\n"
                             "pinger_enable off\n"
                             "shutdown_lifetime 0 seconds\n"
                             "auth_param basic program " << kHelper << " " << (folder_ / "passwd").string() << "\n"
                          << "auth_param basic children 2\n"
                             "auth_param basic realm zyvo-test\n"
                             "acl authenticated proxy_auth REQUIRED\n"
                             "http_access allow authenticated\n"
                             "http_access deny all\n";
    pid_ = fork();
    if (pid_ == 0) {
      execlp("squid", "squid", "-N", "-f", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready when it takes connections.
    for (int attempt = 0; attempt < 200 && !started_ && pid_ > 0; ++attempt) {
      started_ = LoopbackPortAccepts(port_);
      if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int status;
      if (!started_ && waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    }
    if (!started_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  // The helper's password file: one "name:hash" line per user, hashed by openssl.
  bool WritePasswords(const ProxyUsers& users) const {
    if (!std::filesystem::exists(kHelper)) return false;
    std::ofstream file(folder_ / "passwd");
    for (const auto& [name, password] : users) {
      const ProgramResult hashed = RunProgram("openssl", {"passwd", "-apr1", "-stdin"}, password + "\n");
      if (hashed.exitCode != 0 || hashed.output.empty()) return false;
      file << name << ":" << hashed.output.substr(0, hashed.output.find('\n')) << "\n";
    }
    std::filesystem::permissions(folder_ / "passwd", std::filesystem::perms(0644));
    return static_cast<bool>(file);
  }

  std::filesystem::path folder_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool installed_ = false;
  bool started_ = false;
};

}  // namespace zyvo::testing
