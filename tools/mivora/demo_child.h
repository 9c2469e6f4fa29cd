// The child processes of mivora demo: programs started with the profile's
// environment (and a few variables of their own), their standard output and
// error collected, ended and reaped at the latest when the object goes, so
// that the tour leaves no process behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mivora::demo {

class ChildProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts program (a path) with the arguments; extra variables are added
  // to, or replace, this process's own. Standard input is /dev/null.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const Environment& extra = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The child's process identifier, also once it has ended.
  pid_t pid() const { return pid_; }

  // Waits for the end, collecting the output: the exit code, or nothing when
  // a signal ended it or it still ran after timeout or when the tour was
  // stopped (it is then killed).
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // Ends the child at once, if it still runs, and reaps it.
  void End();
  // Standard output and error together, as collected so far.
  const std::string& output() const { return output_; }

 private:

  pid_t pid_ = -1;
  bool running_ = false;  // started and not yet reaped
  int pipe_ = -1;  // the read end of the child's standard output and error
  std::string output_;
};

// This program's own file, for children that run mivora commands.
std::string MivoraProgram();

}  // namespace mivora::demo
