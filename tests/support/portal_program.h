// A running mivora-portal program, for tests of the programs as users run
// them.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "build_paths.h"

extern char** environ;

namespace zyvo::testing {

// A running mivora-portal; killed and reaped if the test ends before it does.
class PortalProgram {
 public:
  // program: the build's mivora-portal unless another copy (an installed one) is named.
  explicit PortalProgram(std::vector<std::string> words, const std::string& program = BuildProgram("mivora-portal")) {
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~PortalProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  // The key=value lines of the ready file, once the program has written it;
  // empty when it exits first or takes longer than 30 seconds.
  std::map<std::string, std::string> WaitForReadyFile(const std::filesystem::path& file) {
    for (int i = 0; i < 3000; ++i) {
      if (std::filesystem::exists(file)) return ReadLines(file);
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  // Sends the signal and returns the exit code, or -1 when it did not exit normally.
  int StopWith(int signal) {
    kill(pid_, signal);
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, 0);
    pid_ = -1;
    return reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  static std::map<std::string, std::string> ReadLines(const std::filesystem::path& file) {
    std::map<std::string, std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return lines;
  }

  pid_t pid_ = -1;
};

}  // namespace zyvo::testing
