// Real processes for tests: programs started as children of the test, waits
// on them and on conditions, each bounded and checked at least every 20 ms.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zyvo::testing {

// Starts program with arguments as a child of this process; -1 when it
// cannot be started.
inline pid_t SpawnChild(const std::string& program, const std::vector<std::string>& arguments = {}) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// True once condition holds, false when timeout passed first.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The child's exit code once it has ended (-1 when a signal ended it or it
// was reaped before), or -2 when it still runs after timeout.
inline int WaitForExit(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  int status = 0;
  pid_t reaped = 0;
  if (!WaitUntil([&] { return (reaped = waitpid(pid, &status, WNOHANG)) != 0; }, timeout)) return -2;
  return reaped == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether a process of that identifier runs (or has ended unreaped).
inline bool ProcessExists(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

// A child that sleeps until it is ended; Stop ends and reaps it.
class SleepingChild {
 public:
  SleepingChild() : pid_(SpawnChild("/bin/sleep", {"100"})) {}
  ~SleepingChild() { Stop(); }
  SleepingChild(const SleepingChild&) = delete;
  SleepingChild& operator=(const SleepingChild&) = delete;
  pid_t pid() const { return pid_; }
  // Ends the child and leaves it unreaped, as a parent that has not yet
  // collected it would.
  void EndWithoutReaping() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

}  // namespace zyvo::testing
