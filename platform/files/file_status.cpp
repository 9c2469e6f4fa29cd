/*
 * Asks by path without opening the file, so read permission on the file itself is not needed.
 */
#include "files/file_status.h"

#include <sys/stat.h>

namespace zyvo::files {

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  struct stat status{};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace zyvo::files
