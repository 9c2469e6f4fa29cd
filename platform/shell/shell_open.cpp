#include "shell/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace zyvo::shell {
namespace {

std::mutex openerLock;
Opener replacement;

// xdg-open may wait for the viewer it starts, so a thread of the runtime
// reaps it instead of the caller.
bool DesktopOpen(const std::string& target) {
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool ShellOpen(const std::string& target) {
  Opener opener;
  {
    std::lock_guard<std::mutex> guard(openerLock);
    opener = replacement;
  }
  return opener ? opener(target) : DesktopOpen(target);
}

Opener ReplaceOpener(Opener opener) {
  std::lock_guard<std::mutex> guard(openerLock);
  std::swap(replacement, opener);
  return opener;
}

}  // namespace zyvo::shell
