// A copy of sleep that runs under a name of the test's choosing, so that the
// process list shows that name as the program's: the way tests make a
// target application "run" without having it. Killed and reaped when it goes.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace zyvo::testing {

class RunningCopy {
 public:
  // Copies sleep to folder/name and starts it. started() is false when it
  // could not be copied or started, or its program did not show within 5 s.
  RunningCopy(const std::filesystem::path& folder, const std::string& name) : file_(folder / name) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file("/bin/sleep", file_, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return;
    std::string program = file_.string(), seconds = "600";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, environ) != 0) {
      pid_ = -1;
      return;
    }
    // posix_spawn may return before the child runs the new program.
    const std::string exe = "/proc/" + std::to_string(pid_) + "/exe";
    for (int i = 0; i < 500 && !started_; ++i) {
      started_ = std::filesystem::read_symlink(exe, error) == std::filesystem::weakly_canonical(file_, error);
      if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~RunningCopy() { Stop(); }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  bool started() const { return started_; }
  pid_t pid() const { return pid_; }
  const std::filesystem::path& file() const { return file_; }

  // Ends the program; the process list no longer shows it once this returns.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    started_ = false;
  }

 private:
  std::filesystem::path file_;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace zyvo::testing
