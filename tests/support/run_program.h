// Runs one of the build's programs as a child process and collects what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// The shell command that runs the program with the given words and standard
// input text, standard error going where errorsTo says.
inline std::string ProgramCommand(const std::string& program, const std::vector<std::string>& words,
                                  const std::string& input, const std::string& errorsTo) {
  std::string command = ShellQuote(program);
  for (const std::string& w : words) command += " " + ShellQuote(w);
  return "printf %s " + ShellQuote(input) + " | " + command + " 2>" + errorsTo;
}

inline ProgramResult RunCommand(const std::string& command) {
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

// Runs the program with the given words through the shell, with optional
// standard input text.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& words,
                                const std::string& input = "") {
  return RunCommand(ProgramCommand(program, words, input, "&1"));
}

struct SeparateStreamsResult {
  int exitCode = -1;
  std::string output;  // standard output alone
  std::string errors;  // standard error alone
};

// As RunProgram, with standard output and standard error kept apart.
inline SeparateStreamsResult RunProgramSeparately(const std::string& program, const std::vector<std::string>& words,
                                                  const std::string& input = "") {
  char errorsFile[] = "/tmp/zyvo-test-stderr-XXXXXX";
  const int fd = mkstemp(errorsFile);
  if (fd < 0) return {};
  close(fd);
  const ProgramResult run = RunCommand(ProgramCommand(program, words, input, ShellQuote(errorsFile)));
  std::ifstream in(errorsFile, std::ios::binary);
  SeparateStreamsResult result{run.exitCode, run.output, std::string(std::istreambuf_iterator<char>(in), {})};
  unlink(errorsFile);
  return result;
}

}  // namespace zyvo::testing
