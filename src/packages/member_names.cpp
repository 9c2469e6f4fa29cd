/*
 * Cuts member names into steps by text alone. IsSafeMemberName and SplitMemberName share Steps, so
 * the check and the split cut a name alike. The split passes ".." through, so a name must be
 * checked first.
 */
#include "packages/member_names.h"

namespace mivora::packages {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string> Steps(std::string_view name) {
  std::vector<std::string> steps;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    // The end of the name closes a step as a separator does: "a//b" gives "a", a dropped empty
    // step and "b".
    if (i < name.size() && !IsSeparator(name[i])) continue;
    const std::string_view step = name.substr(start, i - start);
    if (!step.empty() && step != ".") steps.emplace_back(step);
    start = i + 1;
  }
  return steps;
}

}  // namespace

bool IsSafeMemberName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (IsSeparator(name[0])) return false;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
  for (const std::string& step : Steps(name))
    if (step == "..") return false;
  return true;
}

MemberPath SplitMemberName(std::string_view name) {
  std::size_t lastSeparator = name.size();
  while (lastSeparator > 0 && !IsSeparator(name[lastSeparator - 1])) --lastSeparator;
  const std::string_view last = name.substr(lastSeparator);
  MemberPath path;
  // A last "." means the folder itself: "a/." gives the folder "a" and no file, as "a/" does.
  if (last.empty() || last == ".") {
    path.folders = Steps(name);
  } else {
    path.folders = Steps(name.substr(0, lastSeparator));
    path.fileName = last;
  }
  return path;
}

}  // namespace mivora::packages
