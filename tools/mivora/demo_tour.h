// The report of mivora demo. Each step drives the library as a host would,
// mostly through the commands of this program run in-process, with their
// output kept for the step; the step then checks what came of it and prints
// one line: its number, its outcome, what was done and the figure that
// matters. A failed step's line is followed by what its commands printed.
// The tour ends with a summary line.
//
// Ctrl-C (or SIGHUP, SIGTERM) stops the tour: the step under way is cut
// short (its network waits and child processes end at once) and reported
// "stopped", no further step runs, and the tour ends as it always does,
// stopping what it started and removing its profile.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace mivora::demo {

enum class Outcome { kDone, kSkipped, kFailed, kStopped };

struct StepResult {
  Outcome outcome;
  std::string text;  // what was done and its figure, or why it was skipped or failed
};
inline StepResult Done(std::string text) { return {Outcome::kDone, std::move(text)}; }
inline StepResult Skipped(std::string why) { return {Outcome::kSkipped, std::move(why)}; }
inline StepResult Failed(std::string why) { return {Outcome::kFailed, std::move(why)}; }

// What a command printed (standard output and error apart) and its exit code.
struct CommandRun {
  int exitCode = 1;
  std::string output;
  std::string errors;

  bool ok() const { return exitCode == 0; }
  std::vector<std::string> Lines() const;
  std::string FirstLine() const { return output.substr(0, output.find('\n')); }
  // The rest of the first output line that starts with prefix, its leading
  // blanks dropped; empty when no line does.
  std::string Field(std::string_view prefix) const;
  // Why the command failed, for a step's line: its first error line.
  std::string Why() const;
};

// Whether a signal asked the tour to stop.
bool StopRequested();

class Tour {
 public:
  // Catches the signals that stop it for its lifetime.
  explicit Tour(std::ostream& out);
  ~Tour();
  Tour(const Tour&) = delete;
  Tour& operator=(const Tour&) = delete;

  // Runs the step and prints its line; an exception fails the step with its
  // text. Returns whether the step neither failed nor was stopped; once the
  // tour is stopped, no step runs.
  bool Step(const std::string& title, const std::function<StepResult()>& body);

  // Runs a command of this program in this process with the given standard
  // input, keeping what it prints for the current step.
  CommandRun Run(const Command& command, const std::vector<std::string>& words, const std::string& input = "");
  // Keeps text (say, a child process's output) for the current step.
  void Log(const std::string& text);

  // Prints the summary line; the exit code: 0 when no step failed, 3 when
  // the tour was stopped, else 1.
  int Summary(const std::string& ending);

 private:
  std::ostream& out_;
  std::string log_;
  int steps_ = 0, done_ = 0, skipped_ = 0, failed_ = 0;
  std::vector<std::string> skips_;
  std::string stoppedIn_;  // the step that a signal cut short
  std::chrono::steady_clock::time_point started_;
  void (*replacedHandlers_[3])(int);  // SIGINT, SIGHUP, SIGTERM
};

// "1.25 s", "3.4 MiB/s", "6291456 bytes": the figures of the step lines.
std::string Seconds(double seconds);
std::string Bytes(long long bytes);
std::string Rate(long long bytes, double seconds);

}  // namespace mivora::demo
