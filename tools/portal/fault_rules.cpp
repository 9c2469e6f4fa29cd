/*
 * Holds one fault rule per path prefix; a single mutex guards all calls, as Take also updates the
 * counts.
 */
#include "portal/fault_rules.h"

namespace zyvo::portal {

void FaultRules::Set(const std::string& pathPrefix, const ResponseFaults& faults, std::size_t times,
                     std::size_t skipFirst) {
  std::lock_guard lock(mutex_);
  rules_[pathPrefix] = Rule{faults, times, skipFirst};
}

void FaultRules::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

std::optional<ResponseFaults> FaultRules::Take(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto best = rules_.end();
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    // Plain text comparison: "/a" matches "/a/b" and "/ab", but not "/".
    const bool matches = path.compare(0, it->first.size(), it->first) == 0;
    if (matches && (best == rules_.end() || it->first.size() > best->first.size())) best = it;
  }
  if (best == rules_.end()) return std::nullopt;
  if (best->second.skipped < best->second.skipFirst) {
    ++best->second.skipped;
    return ResponseFaults{};
  }
  const ResponseFaults faults = best->second.faults;
  // Zero means unlimited, so it is tested before the decrement. A rule set for one request is
  // erased here, after its faults were copied.
  if (best->second.remaining != 0 && --best->second.remaining == 0) rules_.erase(best);
  return faults;
}

}  // namespace zyvo::portal
