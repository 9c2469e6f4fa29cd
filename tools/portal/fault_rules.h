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
  // times 0: until cleared.
  void Set(const std::string& pathPrefix, const ResponseFaults& faults, std::size_t times);
  void Clear();
  // The faults of the longest prefix of `path` that has a rule, using up one
  // of its counted requests; nullopt when no rule matches.
  std::optional<ResponseFaults> Take(const std::string& path);

 private:
  struct Rule {
    ResponseFaults faults;
    std::size_t remaining;  // 0: unlimited
  };
  std::mutex mutex_;
  std::map<std::string, Rule> rules_;
};

}  // namespace zyvo::portal
