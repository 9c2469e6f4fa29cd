// Runs a piece of a test in a forked child process, for state that is
// process-wide and never switched back (such as per-user registration).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zyvo::testing {

// The child's exit code: what body returns, or -1 when it died.
inline int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts program with the words, interrupts it (SIGINT) after the delay, as
// Ctrl-C would, and returns its exit code, or -1 when it did not exit
// normally. Everything the child needs is made before the fork: other
// threads of the test (an emulator's) may hold the allocator's lock then.
inline int InterruptAfter(const std::string& program, std::vector<std::string> words,
                          std::chrono::milliseconds delay) {
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::this_thread::sleep_for(delay);
  kill(child, SIGINT);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zyvo::testing
