// Faults the portal emulator puts into its answers, so that clients meet slow,
// broken and refused transfers over real sockets.
//
// A fault set comes from one of two places:
//   - a server-side rule that a test sets with PortalEmulator::SetFaults, for
//     every request whose path starts with a prefix;
//   - query parameters of the request itself, so that a URL handed to a client
//     (or typed in a shell against mivora-portal) carries its own faults:
//
//       fault_status=N      answer status N instead, with a short text body
//                           ("forced status N"); the service or file is not run
//       fault_rate=N        send the body at N bytes per second
//       fault_chunked=1     send the body with chunked transfer coding and no
//                           Content-Length
//       fault_cut=N         send N bytes of the body, then close the connection
//       fault_delay_ms=N    wait N milliseconds before sending anything
//
//     for example  http://127.0.0.1:PORT/big.bin?fault_rate=65536&fault_cut=100000
//
// When a request carries any fault_ parameter, those parameters alone decide
// its faults and the server-side rules are not consulted. The faults combine:
// a forced status's body is throttled, chunked and cut like any other body.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zyvo::portal {

struct ResponseFaults {
  int status = 0;                   // 0: answer normally; otherwise this status
  std::string statusBody;           // body of a forced status; empty: "forced status N"
  std::uint64_t bytesPerSecond = 0; // 0: as fast as the socket takes it
  bool chunked = false;             // no Content-Length, chunked transfer coding
  std::optional<std::uint64_t> cutAfter;  // close the connection after this many body bytes
  std::chrono::milliseconds firstByteDelay{0};  // silence before the status line

  bool ShapesBody() const { return bytesPerSecond != 0 || chunked || cutAfter.has_value(); }
  bool Any() const { return status != 0 || ShapesBody() || firstByteDelay.count() != 0; }
};

}  // namespace zyvo::portal
