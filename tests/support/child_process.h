// Runs a piece of a test in a forked child process, for state that is
// process-wide and never switched back (such as per-user registration).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zyvo::testing {

// The child's exit code: what body returns, or -1 when it died.
inline int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zyvo::testing
