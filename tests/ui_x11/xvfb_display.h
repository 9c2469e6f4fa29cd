// An X server of a test's own: Xvfb on a display number it chooses itself
// among the free ones (-displayfd), waited for until it answers, stopped and
// reaped when the object goes. A machine without Xvfb, or where it does not
// come up within ten seconds, gives a display that is not started, with the
// reason in error().
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace zyvo::testing {

class XvfbDisplay {
 public:
  XvfbDisplay() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      error_ = "no pipe for Xvfb's display number";
      return;
    }
    const std::string fd = std::to_string(ready[1]);
    // The write end stays open in Xvfb, which is told its number; Xvfb's own
    // chatter goes nowhere.
    fcntl(ready[1], F_SETFD, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                          "-noreset", nullptr};
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(ready[0]);
      error_ = "Xvfb is not installed (scripts/setup installs it)";
      return;
    }
    number_ = ReadDisplayNumber(ready[0]);
    close(ready[0]);
    if (number_.empty()) {
      error_ = "Xvfb did not come up within ten seconds";
      Stop();
    }
  }
  ~XvfbDisplay() { Stop(); }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool started() const { return !number_.empty(); }
  const std::string& error() const { return error_; }
  // ":N", for DISPLAY.
  std::string name() const { return ":" + number_; }

 private:
  // Xvfb writes the number followed by a line feed once it takes clients.
  static std::string ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd wait{fd, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return "";
      char buffer[16];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return "";
      text.append(buffer, static_cast<std::size_t>(n));
    }
    text.resize(text.find('\n'));
    return text.find_first_not_of("0123456789") == std::string::npos ? text : "";
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string number_;
  std::string error_;
};

}  // namespace zyvo::testing
