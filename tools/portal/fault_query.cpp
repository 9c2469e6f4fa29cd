/*
 * Turns the fault_ parameters of a query into one ResponseFaults: ReadQueryFaults picks them by
 * prefix, Number parses each value, and Apply checks its range and stores it. A bad parameter does
 * not end the loop, so later ones are still applied.
 */
#include "portal/fault_query.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace zyvo::portal {
namespace {

constexpr std::string_view kFaultPrefix = "fault_";

std::optional<std::uint64_t> Number(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be digits: "12x" stops early, "-1" does not parse, and a number too large
  // for 64 bits sets ec.
  if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Applies one fault_ parameter; the error text when its name or value is bad.
std::string Apply(const std::string& name, const std::string& value, ResponseFaults& faults) {
  const std::optional<std::uint64_t> number = Number(value);
  const std::string bad = "bad value for " + name + ": \"" + value + "\"";
  if (name == "fault_status") {
    if (!number || *number < 100 || *number > 599) return bad + " (a status from 100 to 599)";
    faults.status = static_cast<int>(*number);
  } else if (name == "fault_rate") {
    // Zero is refused because a bytesPerSecond of 0 means no throttling.
    if (!number || *number == 0) return bad + " (bytes per second, at least 1)";
    faults.bytesPerSecond = *number;
  } else if (name == "fault_chunked") {
    if (!number || *number > 1) return bad + " (0 or 1)";
    faults.chunked = *number == 1;
  } else if (name == "fault_cut") {
    // Zero is allowed: it cuts the body before its first byte, while an unset cutAfter means no
    // cut.
    if (!number) return bad + " (a byte count)";
    faults.cutAfter = *number;
  } else if (name == "fault_delay_ms") {
    if (!number || *number > 24ULL * 60 * 60 * 1000) return bad + " (milliseconds, at most a day)";
    faults.firstByteDelay = std::chrono::milliseconds(*number);
  } else {
    return "unknown fault parameter " + name +
           " (known: fault_status, fault_rate, fault_chunked, fault_cut, fault_delay_ms)";
  }
  return {};
}

}  // namespace

QueryFaults ReadQueryFaults(const std::vector<std::pair<std::string, std::string>>& params) {
  QueryFaults result;
  for (const auto& [name, value] : params) {
    if (name.rfind(kFaultPrefix, 0) != 0) continue;
    result.present = true;
    // The first error is kept; later ones do not replace it.
    if (std::string error = Apply(name, value, result.faults); !error.empty() && result.error.empty()) {
      result.error = std::move(error);
    }
  }
  return result;
}

}  // namespace zyvo::portal
