// One request as the portal emulator received it, kept for tests to read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zyvo::portal {

enum class Listener { Http, Https };

// How much of a streamed body the record keeps: enough for any form the tests
// compare byte for byte, little beside an upload of gigabytes.
inline constexpr std::size_t kKeptBodyBytes = 4 << 20;

struct RecordedRequest {
  Listener listener = Listener::Http;  // which of the two listeners took it
  std::string method;                  // as sent: "GET", "POST", "HEAD", ...
  std::string target;                  // the request target as sent: "/a%20b?x=1"
  std::string path;                    // the target's path, percent-decoded: "/a b"
  std::string query;                   // the target's query as sent, without "?"; empty when none
  // Query parameters, percent-decoded, in the order sent.
  std::vector<std::pair<std::string, std::string>> params;
  // Header fields, names as sent, ordered by name without regard to case
  // (fields of the same name keep the order they were sent in).
  std::vector<std::pair<std::string, std::string>> headers;
  // The body bytes received: all of them, except for a streamed service's
  // body longer than kKeptBodyBytes, of which the first kKeptBodyBytes.
  std::string body;
  std::uint64_t bodySize = 0;          // how many body bytes were received

  // The first field's value for a name compared without regard to case; empty when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  // The first parameter's decoded value for a name; empty when absent.
  std::string Param(std::string_view name) const;
  bool HasParam(std::string_view name) const;
};

}  // namespace zyvo::portal
