/*
 * Decides whether a given process has ended, knowing it by identifier, start time and boot
 * together. RunningProcess reads the identity from /proc; ProcessWatch compares it on
 * construction, and Ended then polls the pidfd or, without one, reads /proc again. An end once
 * seen is remembered, so later calls answer without looking.
 */
#include "process_watch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace zyvo::cachemgr {
namespace {

int OpenPidfd(int pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

std::string CurrentBootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

std::optional<ProcessIdentity> RunningProcess(int pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  // The command name in parentheses may hold anything, also ") ".
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  // From the state (field 3) on; the start time is field 22.
  constexpr std::size_t kState = 0, kStartTime = 19;
  // The list begins at field 3, so field 22 has index 19 and at least 20 words are needed.
  if (words.size() <= kStartTime) return std::nullopt;
  if (words[kState] == "Z" || words[kState] == "X" || words[kState] == "x") return std::nullopt;
  ProcessIdentity identity;
  identity.pid = pid;
  try {
    // Throws when the word is no number or too large, which counts as no such process.
    identity.startTime = std::stoull(words[kStartTime]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  identity.bootId = CurrentBootId();
  return identity;
}

ProcessWatch::ProcessWatch(const ProcessIdentity& process, Mode mode) : process_(process) {
  // Start times count from boot, so they compare only within one boot; a process of an earlier
  // boot has surely ended.
  if (process.startTime == 0 || process.bootId != CurrentBootId()) {
    ended_ = true;
    return;
  }
  if (mode == Mode::PreferPidfd) {
    pidfd_ = OpenPidfd(process.pid);
    // Only "no such process" settles the matter. After another error, such as a kernel without the
    // call, the watch goes on through /proc.
    if (pidfd_ < 0 && errno == ESRCH) {
      ended_ = true;
      return;
    }
  }
  // The identifier may have passed to another process before the pidfd was
  // opened: the start time tells.
  const std::optional<ProcessIdentity> now = RunningProcess(process.pid);
  if (!now || now->startTime != process.startTime) ended_ = true;
}

ProcessWatch::~ProcessWatch() {
  if (pidfd_ >= 0) close(pidfd_);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : process_(std::move(other.process_)), pidfd_(std::exchange(other.pidfd_, -1)), ended_(other.ended_) {}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept {
  if (this != &other) {
    if (pidfd_ >= 0) close(pidfd_);
    process_ = std::move(other.process_);
    pidfd_ = std::exchange(other.pidfd_, -1);
    ended_ = other.ended_;
  }
  return *this;
}

bool ProcessWatch::Ended() {
  if (ended_) return true;
  if (pidfd_ >= 0) {
    pollfd watch{pidfd_, POLLIN, 0};
    // A zero timeout returns at once: 1 when the process has ended, 0 while it runs. An error
    // gives -1, which counts as still running until the next call.
    ended_ = poll(&watch, 1, 0) > 0;
  } else {
    const std::optional<ProcessIdentity> now = RunningProcess(process_.pid);
    ended_ = !now || now->startTime != process_.startTime;
  }
  return ended_;
}

}  // namespace zyvo::cachemgr
