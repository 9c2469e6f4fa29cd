// Running a program on a pseudo-terminal, as a user at a terminal runs it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zyvo::testing {

struct TerminalRun {
  int exitCode = -1;
  std::string screen;  // what it wrote, with the terminal's line ends ("\r\n")
  std::chrono::steady_clock::duration sinceInterrupt{};  // from Ctrl-C to the program's end
};

// Runs a program on a terminal of its own (a pseudo-terminal for its standard
// output and error), so that it draws what it draws only there (mivora's
// progress line); with interruptAfter, Ctrl-C reaches it after that time.
inline TerminalRun RunOnTerminal(const std::string& program, std::vector<std::string> words,
                                 std::optional<std::chrono::milliseconds> interruptAfter = std::nullopt) {
  // Everything the child needs is made before the fork: other threads of the
  // test (an emulator's) may hold the allocator's lock at that moment.
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  TerminalRun run;
  if (child < 0) return run;
  const auto started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point interrupted{};
  for (;;) {
    if (interruptAfter && interrupted == std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - started >= *interruptAfter) {
      kill(child, SIGINT);
      interrupted = std::chrono::steady_clock::now();
    }
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) == 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the program has ended and closed the terminal
    run.screen.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  if (interruptAfter) run.sinceInterrupt = std::chrono::steady_clock::now() - interrupted;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace zyvo::testing
