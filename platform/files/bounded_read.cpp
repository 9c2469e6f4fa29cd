/*
 * Gathers a file in pieces of up to 16 KiB and gives up before the string would grow past the
 * limit.
 */
#include "files/bounded_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zyvo::files {

std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char piece[16 * 1024];
  for (;;) {
    const ssize_t n = read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    // With maxBytes 10, a file of 10 bytes passes and one of 11 is refused.
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

}  // namespace zyvo::files
