// Runs one of the build's programs as a child process and collects what it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "build_paths.h"

namespace zyvo::testing {

struct ProgramResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

inline std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the program with the given words through the shell, with optional
// standard input text.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& words,
                                const std::string& input = "") {
  std::string command = ShellQuote(program);
  for (const std::string& w : words) command += " " + ShellQuote(w);
  command = "printf %s " + ShellQuote(input) + " | " + command + " 2>&1";
  ProgramResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace zyvo::testing
