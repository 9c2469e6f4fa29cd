// The server-side fault rules a test sets (PortalEmulator::SetFaults).
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "portal/response_faults.h"

namespace zyvo::portal {

class FaultRules {
 public:
  // times 0: until cleared; the first skipFirst matching requests are
  // answered normally and not counted.
  void Set(const std::string& pathPrefix, const ResponseFaults& faults, std::size_t times, std::size_t skipFirst);
  void Clear();
  // The faults of the longest prefix of `path` that has a rule, using up one
  // of its counted requests; nullopt when no rule matches.
  std::optional<ResponseFaults> Take(const std::string& path);

 private:
  struct Rule {
    ResponseFaults faults;
    std::size_t remaining;  // 0: unlimited
    std::size_t skipFirst;
    std::size_t skipped = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Rule> rules_;
};

}  // namespace zyvo::portal
