/*
 * Runs the tour's steps one at a time, each as a function whose result becomes one printed line
 * and one count for the summary. Commands run inside a step have their standard streams redirected
 * into strings, which go to a log that is emptied when the next step starts and printed when the
 * step fails. A signal handler sets one process-wide flag; it is read before and after each step's
 * body and again in the summary, where it decides the exit code.
 */
#include "demo_tour.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>

#include "common/cli.h"
#include "zyvo/internet.h"

namespace mivora::demo {
namespace {

// The signals that stop the tour: Ctrl-C, a terminal that went away, and the
// polite kill.
constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};
// The signal that stopped the tour; 0 while none came.
std::atomic<int> stopSignal{0};

// Ends the network waits of the process at once, so that the step under way
// ends within a quarter second.
extern "C" void StopTour(int signal) {
  // The flag is set before the waits are cancelled, so code woken by the cancellation already
  // finds StopRequested() true.
  stopSignal = signal;
  InternetCancelWaits(TRUE);
}

// Meaningful only once StopRequested() is true, which both callers check first; with no signal
// recorded, the default case would still name SIGTERM.
std::string StopSignalName() {
  switch (stopSignal) {
    case SIGINT:
      return "Ctrl-C";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return "done";
    case Outcome::kSkipped:
      return "skipped";
    case Outcome::kFailed:
      return "FAILED";
    case Outcome::kStopped:
      return "stopped";
  }
  return "?";
}

// The standard streams of this process go to strings while it lives.
class StreamCapture {
 public:
  // Flushing first sends text written earlier to the real streams, ahead of anything printed once
  // the capture has ended.
  explicit StreamCapture(const std::string& input) : input_(input) {
    std::cout.flush();
    std::cerr.flush();
    savedOut_ = std::cout.rdbuf(output_.rdbuf());
    savedErr_ = std::cerr.rdbuf(errors_.rdbuf());
    savedIn_ = std::cin.rdbuf(input_.rdbuf());
  }
  // The streams must get their own buffers back before the string streams die with this object, or
  // they would point at freed buffers. A command that read its input to the end does not leave cin
  // in the end-of-file state.
  ~StreamCapture() {
    std::cout.rdbuf(savedOut_);
    std::cerr.rdbuf(savedErr_);
    std::cin.rdbuf(savedIn_);
    std::cin.clear();
  }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  std::string Output() const { return output_.str(); }
  std::string Errors() const { return errors_.str(); }

 private:
  std::istringstream input_;
  std::ostringstream output_, errors_;
  std::streambuf* savedOut_;
  std::streambuf* savedErr_;
  std::streambuf* savedIn_;
};

std::string Indented(const std::string& text) {
  std::string indented;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) indented += "           | " + line + "\n";
  return indented;
}

}  // namespace

std::vector<std::string> CommandRun::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// With the line "expires  12:30", Field("expires") gives "12:30". The first matching line decides:
// if only blanks follow the prefix, the result is empty and later lines are not tried.
std::string CommandRun::Field(std::string_view prefix) const {
  for (const std::string& line : Lines()) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const std::size_t start = line.find_first_not_of(' ', prefix.size());
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

// Falls back to the exit code when nothing was written to standard error or its first line is
// blank.
std::string CommandRun::Why() const {
  const std::string first = errors.substr(0, errors.find('\n'));
  if (!first.empty()) return first;
  return "exit code " + std::to_string(exitCode);
}

bool StopRequested() { return stopSignal != 0; }

// Each earlier handler is kept at the index of its signal, so that the destructor can put it back.
Tour::Tour(std::ostream& out) : out_(out), started_(std::chrono::steady_clock::now()) {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    replacedHandlers_[i] = std::signal(kStopSignals[i], StopTour);
}

Tour::~Tour() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) std::signal(kStopSignals[i], replacedHandlers_[i]);
}

bool Tour::Step(const std::string& title, const std::function<StepResult()>& body) {
  if (StopRequested()) return false;
  log_.clear();
  const auto start = std::chrono::steady_clock::now();
  StepResult result = Failed("no result");
  // An exception becomes a failed result here, so one broken step still gets its line and the tour
  // goes on to the next.
  try {
    result = body();
  } catch (const std::exception& e) {
    result = Failed(e.what());
  }
  // Checked after the body whatever it returned, because a cancelled wait usually surfaces as an
  // ordinary failure or exception. A step that managed to finish is reported as stopped too.
  if (StopRequested()) {
    result = {Outcome::kStopped, StopSignalName() + " cut it short"};
    stoppedIn_ = title;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A stopped step counts here but in none of the other totals, so done, skipped and failed can
  // add up to one less than the steps.
  ++steps_;
  switch (result.outcome) {
    case Outcome::kDone:
      ++done_;
      break;
    case Outcome::kSkipped:
      ++skipped_;
      skips_.push_back(title);
      break;
    case Outcome::kFailed:
      ++failed_;
      break;
    case Outcome::kStopped:
      break;
  }
  char number[8];
  std::snprintf(number, sizeof number, "%2d ", steps_);
  std::string name = OutcomeName(result.outcome);
  // Pads the outcome to eight columns so that the titles line up: "done" gets four blanks,
  // "skipped" one.
  name.resize(8, ' ');
  out_ << number << name << title << ": " << result.text << " [" << Seconds(seconds) << "]\n";
  if (result.outcome == Outcome::kFailed && !log_.empty()) out_ << Indented(log_);
  out_.flush();
  return result.outcome == Outcome::kDone || result.outcome == Outcome::kSkipped;
}

CommandRun Tour::Run(const Command& command, const std::vector<std::string>& words, const std::string& input) {
  CommandRun run;
  {
    // The capture lives only in this block. A usage error is caught inside it so that its message
    // lands in run.errors, where Why() finds it; any other exception leaves through the
    // destructor, which restores the streams, and reaches the caller.
    StreamCapture capture(input);
    try {
      run.exitCode = command.run(words);
    } catch (const UsageError& e) {
      std::cerr << "mivora " << command.name << ": " << e.what() << "\n";
      run.exitCode = kExitUsage;
    }
    run.output = capture.Output();
    run.errors = capture.Errors();
  }
  std::string shown = "mivora " + std::string(command.name);
  for (const std::string& word : words) shown += " " + word;
  Log("$ " + shown + "\n" + run.output + run.errors);
  return run;
}

void Tour::Log(const std::string& text) {
  log_ += text;
  if (!text.empty() && text.back() != '\n') log_ += "\n";
}

int Tour::Summary(const std::string& ending) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  out_ << "\nSummary: " << steps_ << " steps, " << done_ << " done, " << skipped_ << " skipped";
  if (!skips_.empty()) {
    out_ << " (";
    for (std::size_t i = 0; i < skips_.size(); ++i) out_ << (i ? ", " : "") << skips_[i];
    out_ << ")";
  }
  out_ << ", " << failed_ << " failed";
  if (StopRequested())
    out_ << ", stopped by " << StopSignalName() << (stoppedIn_.empty() ? "" : " in \"" + stoppedIn_ + "\"");
  out_ << ", in " << Seconds(seconds) << "; " << ending << "\n";
  // A stop outranks failures: a tour with failed steps that was then interrupted still returns the
  // cancelled code.
  if (StopRequested()) return kExitCancelled;
  return failed_ ? kExitFailed : kExitOk;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

std::string Bytes(long long bytes) { return std::to_string(bytes) + " bytes"; }

std::string Rate(long long bytes, double seconds) {
  char text[32];
  // 8388608 bytes in 2 seconds give "4.0 MiB/s"; a duration of zero gives 0.0 instead of a
  // division by zero.
  std::snprintf(text, sizeof text, "%.1f MiB/s", seconds > 0 ? bytes / seconds / (1 << 20) : 0.0);
  return text;
}

}  // namespace mivora::demo
