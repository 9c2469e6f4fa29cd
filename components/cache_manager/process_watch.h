// Watching a registered process for its end, without mistaking another
// process that later gets the same identifier for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zyvo::cachemgr {

// A process as the kernel knows it: its identifier, its start time (clock
// ticks after boot, from /proc/PID/stat) and the boot it ran in. A start time
// of 0 stands for a process that had already ended when it was registered.
struct ProcessIdentity {
  int pid = 0;
  std::uint64_t startTime = 0;
  std::string bootId;
};

// The kernel's identifier of the current boot.
std::string CurrentBootId();

// The identity of process pid while it runs; nothing when there is no such
// process or it has ended (a process that ended but was not yet reaped by its
// parent has ended).
std::optional<ProcessIdentity> RunningProcess(int pid);

// One watched process. Through a pidfd where the kernel has them (readable
// once the process has ended), otherwise by looking at /proc: ended once no
// process of that identifier and start time runs any more.
class ProcessWatch {
 public:
  enum class Mode { PreferPidfd, ProcOnly };

  ProcessWatch(const ProcessIdentity& process, Mode mode);
  ~ProcessWatch();
  ProcessWatch(ProcessWatch&& other) noexcept;
  ProcessWatch& operator=(ProcessWatch&& other) noexcept;
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  bool Ended();
  // The pidfd to poll for the end, or -1 when the watch must be asked again
  // from time to time.
  int WaitHandle() const { return pidfd_; }

 private:
  ProcessIdentity process_;
  int pidfd_ = -1;
  bool ended_ = false;
};

}  // namespace zyvo::cachemgr
