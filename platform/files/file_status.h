// The status of a file by path, as the runtime's file-status query with 64-bit
// sizes gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

// The size in bytes of the regular file at path (links followed); nothing
// when there is none or its status cannot be read.
ZYVO_INTERNAL std::optional<std::uint64_t> RegularFileSize(const std::string& path);

}  // namespace zyvo::files
