// Network namespaces for the tests of ping and trace route: made with
// "ip netns", each with its loopback up and an empty resolv.conf of its own
// (/etc/netns/NAME/), so that what a test sends stays inside its namespaces
// and reverse lookups end at once instead of asking a name server.
//
// Names carry the test process's id, so parallel runs (two builds at once)
// never meet. The namespaces go when the object goes, also after a failed
// assertion; those of test processes that died without cleaning up are
// swept away when the next object is made.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace mivora::conntest::testing {

inline constexpr char kNamespacePrefix[] = "zyvo-ct-";

// Runs ip with the words; its result.
inline zyvo::testing::ProgramResult Ip(const std::vector<std::string>& words) {
  return zyvo::testing::RunProgram("ip", words);
}

class NetworkNamespaces {
 public:
  NetworkNamespaces() { SweepLeftovers(); }
  ~NetworkNamespaces() {
    for (const std::string& name : made_) Remove(name);
  }
  NetworkNamespaces(const NetworkNamespaces&) = delete;
  NetworkNamespaces& operator=(const NetworkNamespaces&) = delete;

  // Makes a namespace for role; its name, or empty with why in error.
  std::string Add(const std::string& role, std::string& error) {
    static int counter = 0;
    const std::string name =
        std::string(kNamespacePrefix) + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" + role;
    zyvo::testing::ProgramResult made = Ip({"netns", "add", name});
    if (made.exitCode != 0) {
      error = "ip netns add: " + made.output;
      return "";
    }
    made_.push_back(name);
    std::filesystem::create_directories("/etc/netns/" + name);
    std::ofstream("/etc/netns/" + name + "/resolv.conf");
    made = Ip({"-n", name, "link", "set", "lo", "up"});
    if (made.exitCode != 0) {
      error = "ip link set lo up: " + made.output;
      return "";
    }
    return name;
  }

  // Runs a program in the namespace (ip netns exec), which also sees the
  // namespace's files of /etc/netns/NAME/ in /etc.
  static zyvo::testing::ProgramResult Exec(const std::string& name, const std::vector<std::string>& words) {
    std::vector<std::string> all = {"netns", "exec", name};
    all.insert(all.end(), words.begin(), words.end());
    return Ip(all);
  }
  static bool Sysctl(const std::string& name, const std::string& setting) {
    return Exec(name, {"sysctl", "-qw", setting}).exitCode == 0;
  }
  // A file of the namespace's own /etc (such as "hosts").
  static void EtcFile(const std::string& name, const std::string& file, const std::string& contents) {
    std::ofstream("/etc/netns/" + name + "/" + file) << contents;
  }

 private:
  static void Remove(const std::string& name) {
    Ip({"netns", "delete", name});
    std::error_code ignored;
    std::filesystem::remove_all("/etc/netns/" + name, ignored);
  }

  // Namespaces of test processes that no longer run.
  static void SweepLeftovers() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kNamespacePrefix, 0) != 0) continue;
      const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + sizeof kNamespacePrefix - 1));
      if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) Remove(name);
    }
  }

  std::vector<std::string> made_;
};

// Runs body on a thread of its own whose network namespace is name (sockets
// it opens live there), optionally without CAP_NET_RAW, so that raw sockets
// are refused to it. False when the thread could not be moved there.
inline bool RunInNamespace(const std::string& name, bool withoutRawSockets, const std::function<void()>& body) {
  bool entered = false;
  std::thread([&] {
    const int handle = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return;
    entered = setns(handle, CLONE_NEWNET) == 0;
    close(handle);
    if (entered && withoutRawSockets) {
      // Capabilities belong to the thread: the rest of the process keeps them.
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[2]{};
      entered = syscall(SYS_capget, &header, data) == 0;
      data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
      data[CAP_NET_RAW / 32].permitted &= ~(1u << (CAP_NET_RAW % 32));
      entered = entered && syscall(SYS_capset, &header, data) == 0;
    }
    if (entered) body();
  }).join();
  return entered;
}

}  // namespace mivora::conntest::testing
