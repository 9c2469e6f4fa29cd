// The command-line conventions shared by every mivora command: options as
// "--name value" or "--name=value", the names a command gives its values, the
// exit codes, and the failure line.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zyvo/types.h"

namespace mivora {

enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,     // the operation failed
  kExitUsage = 2,      // bad usage
  kExitCancelled = 3,  // cancelled or nothing done (E_ABORT, S_FALSE)
};

// Thrown for bad usage; the dispatcher prints the message and the command's usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  // Splits argv into positional words, valued options and flags. Options named
  // in valueOptions take a value; every other "--name" is a flag. Unknown
  // options are a usage error.
  Args(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
       const std::set<std::string>& flags);

  const std::vector<std::string>& positional() const { return positional_; }
  // The positional word at index, or a usage error when it is missing.
  const std::string& Positional(std::size_t index, const char* what) const;
  std::optional<std::string> Option(const std::string& name) const;
  bool Flag(const std::string& name) const { return flags_.count(name) != 0; }
  // A usage error unless there are between min and max positional words.
  void ExpectPositional(std::size_t min, std::size_t max) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> options_;
  std::set<std::string> flags_;
};

// A word a command takes, or prints, for one of the library's values.
template <typename Value>
struct NamedValue {
  const char* name;
  Value value;
};

// The value name stands for in table; nothing when the table has no such name.
template <typename Value, std::size_t Size>
std::optional<Value> ValueNamed(const NamedValue<Value> (&table)[Size], std::string_view name) {
  for (const NamedValue<Value>& entry : table)
    if (name == entry.name) return entry.value;
  return std::nullopt;
}

// The name of value in table; null when the table does not name it.
template <typename Value, std::size_t Size>
const char* NameOf(const NamedValue<Value> (&table)[Size], std::type_identity_t<Value> value) {
  for (const NamedValue<Value>& entry : table)
    if (value == entry.value) return entry.name;
  return nullptr;
}

// Prints "mivora: WHAT failed: 0x... (NAME)" to standard error; returns kExitFailed.
int ReportFailure(const std::string& what, HRESULT code);
// The exit code for a status: 0 for S_OK, 3 for S_FALSE and E_ABORT, 1 otherwise.
int ExitCodeFor(HRESULT code);

}  // namespace mivora
