// Starting other programs of the product family and of the desktop.
//
// A program is given its file and its arguments one by one (never a command
// line that a shell would split), the caller's environment and working folder.
// Programs that are started and not waited for are reaped by a thread of the
// runtime when they end, so no finished child is left behind.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::process {

// Starts the executable file at path with the given arguments (argv[1] on) and
// returns at once: true when the program was started (its file exists, may be
// executed and could be loaded), false otherwise, with nothing started. The
// program shares the caller's standard input, output and error.
ZYVO_INTERNAL bool StartProgram(const std::string& path, const std::vector<std::string>& arguments = {});

enum class StartResult {
  NotStarted,  // the file could not be run
  Ready,       // the program made its first message endpoint
  Ended,       // the program ended, or gave up its readiness, without one
  TimedOut,    // it still runs, without an endpoint, after the time given
};

// Starts the program like StartProgram, but with none of the caller's handles:
// its standard input, output and error are /dev/null, and it runs in a session
// of its own, so neither the caller's terminal nor its pipes stay tied to it.
// Then waits, at most for timeout, until the program is ready for messages:
// until it has made its first message endpoint (process/message_endpoint.h),
// which tells the starter through a socket named in the program's environment.
ZYVO_INTERNAL StartResult StartProgramAndWaitUntilReady(const std::string& path,
                                                        const std::vector<std::string>& arguments,
                                                        std::chrono::milliseconds timeout);

// Runs a program found on PATH (or at a path with a slash) with the given
// arguments and waits for it to end: its exit code, or nothing when it could
// not be started or was ended by a signal. It shares the caller's standard
// handles.
ZYVO_INTERNAL std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// The side of the started program: called by the message endpoint facility
// once this process has made its first endpoint. Tells a starter that waits
// in StartProgramAndWaitUntilReady, once; does nothing for a process that was
// started otherwise.
ZYVO_INTERNAL void TellStarterReady();

}  // namespace zyvo::process
