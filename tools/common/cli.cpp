/*
 * Sorts a command's words in one pass into positional words, valued options and flags, which the
 * lookups then read. Bad usage leaves as a thrown UsageError, while a failed operation is printed
 * to standard error and becomes an exit code.
 */
#include "common/cli.h"

#include <iostream>

#include "runtime/status_names.h"

namespace mivora {

Args::Args(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
           const std::set<std::string>& flags) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Words under three characters, such as "-" or "-x", count as positional, as does any word
    // without the leading "--".
    if (optionsEnded || word.size() < 3 || word.rfind("--", 0) != 0) {
      if (word == "--") {
        optionsEnded = true;
        continue;
      }
      positional_.push_back(word);
      continue;
    }
    std::string name = word.substr(2);
    std::optional<std::string> inlineValue;
    // Only the first "=" splits: "--a=b=c" gives name "a" and value "b=c", and "--a=" gives an
    // empty value, which still counts as one.
    if (const auto eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    if (valueOptions.count(name)) {
      if (inlineValue) {
        options_[name] = *inlineValue;
      } else if (i + 1 < words.size()) {
        // The next word is taken whatever it looks like, even "--x"; a repeated option keeps its
        // last value.
        options_[name] = words[++i];
      } else {
        throw UsageError("option --" + name + " needs a value");
      }
    } else if (flags.count(name)) {
      if (inlineValue) throw UsageError("option --" + name + " takes no value");
      flags_.insert(name);
    } else {
      throw UsageError("unknown option --" + name);
    }
  }
}

const std::string& Args::Positional(std::size_t index, const char* what) const {
  if (index >= positional_.size()) throw UsageError(std::string("missing ") + what);
  return positional_[index];
}

std::optional<std::string> Args::Option(const std::string& name) const {
  const auto it = options_.find(name);
  if (it == options_.end()) return std::nullopt;
  return it->second;
}

void Args::ExpectPositional(std::size_t min, std::size_t max) const {
  if (positional_.size() < min) throw UsageError("too few arguments");
  if (positional_.size() > max) throw UsageError("too many arguments");
}

int ReportFailure(const std::string& what, HRESULT code) {
  std::cerr << "mivora: " << what << " failed: " << zyvo::DescribeStatus(code) << "\n";
  return kExitFailed;
}

int ExitCodeFor(HRESULT code) {
  if (code == S_OK) return kExitOk;
  // S_FALSE is a success code, so it is tested by value here.
  if (code == S_FALSE || code == E_ABORT) return kExitCancelled;
  return kExitFailed;
}

}  // namespace mivora
