// The ways a reply breaks on the wire that every transfer loop must meet as a
// failure: the status line and headers with no body, a body shorter than its
// Content-Length, and a server that stays silent past the stall limit of the
// library's requests. Each comes as emulator faults, for a server-side rule
// (PortalEmulator::SetFaults), and as the query that asks for them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "portal/response_faults.h"

namespace zyvo::testing {

// The receive timeout the library's requests keep (the internet functions'
// default): a transfer that moves no byte for this long fails.
inline constexpr std::chrono::seconds kStallLimit{30};

struct BrokenReply {
  const char* name;
  portal::ResponseFaults faults;

  // "fault_cut=0" and the like, without the "?".
  std::string Query() const {
    if (faults.cutAfter) return "fault_cut=" + std::to_string(*faults.cutAfter);
    return "fault_delay_ms=" + std::to_string(faults.firstByteDelay.count());
  }
};

// The broken replies of a body of bodySize bytes (at least 2).
inline std::vector<BrokenReply> BrokenReplies(std::uint64_t bodySize) {
  portal::ResponseFaults headersOnly, shortBody, silent;
  headersOnly.cutAfter = 0;
  shortBody.cutAfter = bodySize / 2;
  silent.firstByteDelay = std::chrono::duration_cast<std::chrono::milliseconds>(kStallLimit + std::chrono::seconds(10));
  return {
      {"headers without a body", headersOnly},
      {"a body shorter than its Content-Length", shortBody},
      {"a server that never answers", silent},
  };
}

}  // namespace zyvo::testing
