#include "process/start_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace zyvo::process {

bool StartProgram(const std::string& path) {
  if (path.empty()) return false;
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  // glibc's posix_spawn reports a failed exec as its result, so a file that
  // cannot run gives false here rather than a child that ends at once.
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace zyvo::process
