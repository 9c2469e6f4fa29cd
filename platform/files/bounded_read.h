// Reading a whole file that outside parties wrote (a downloaded list, a
// saved reply) without letting its size decide how much memory is taken.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

// The bytes of the file at path; nothing when it cannot be opened or read, or
// when it holds more than maxBytes.
ZYVO_INTERNAL std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t maxBytes);

}  // namespace zyvo::files
