/*
 * Starts a child with its output and errors sent into one pipe, which Wait empties while it
 * watches for the child's exit, the deadline or a stop of the tour. Wait and End share the running
 * flag and the pipe descriptor: whichever reaps the child clears both, so a later End, including
 * the destructor's, does nothing.
 */
#include "demo_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "demo_tour.h"
#include "install_layout.h"

extern char** environ;

namespace mivora::demo {
namespace {

std::vector<std::string> EnvironmentWith(const ChildProcess::Environment& extra) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals) variables[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
  }
  // Applied after the inherited variables, so an extra one replaces its namesake.
  for (const auto& [name, value] : extra) variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers refer into words, which must outlive them unchanged; the closing null marks the end
// of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Environment& extra) {
  int ends[2];
  // Close-on-exec keeps both pipe ends out of started programs; the copies made by dup2 lack the
  // flag and stay open in the child.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = EnvironmentWith(extra);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, Pointers(argv).data(),
                                Pointers(environment).data());
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    return;
  }
  pid_ = pid;
  running_ = true;
  pipe_ = ends[0];
  // Without this, draining would block on an empty pipe while the child still runs.
  fcntl(pipe_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() { End(); }

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (!running_) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto drain = [this] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<std::size_t>(n));
  };
  for (;;) {
    pollfd readable{pipe_, POLLIN, 0};
    // The 20 ms limit lets exit, deadline and stop be checked even when the child prints nothing.
    poll(&readable, 1, 20);
    drain();
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Picks up what the child wrote between the first drain and its exit.
      drain();
      running_ = false;
      close(pipe_);
      pipe_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline || StopRequested()) {
      End();
      return std::nullopt;
    }
  }
}

void ChildProcess::End() {
  if (running_) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait needs no timeout.
    waitpid(pid_, nullptr, 0);
    running_ = false;
  }
  if (pipe_ >= 0) {
    close(pipe_);
    pipe_ = -1;
  }
}

std::string MivoraProgram() { return ProgramFolder() + "/mivora"; }

}  // namespace mivora::demo
