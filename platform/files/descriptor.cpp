/*
 * Uses -1 as the mark for holding nothing, and repeats partial writes until the whole buffer is
 * out.
 */
#include "files/descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zyvo::files {

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

void Descriptor::reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

int Descriptor::release() { return std::exchange(fd_, -1); }

// The member becomes -1 before close runs, so the destructor does not close the same number again.
bool Descriptor::Close() { return close(std::exchange(fd_, -1)) == 0; }

bool WriteAll(int fd, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace zyvo::files
