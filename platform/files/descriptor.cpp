#include "files/descriptor.h"

#include <unistd.h>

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

bool Descriptor::Close() { return close(std::exchange(fd_, -1)) == 0; }

}  // namespace zyvo::files
