#include "files/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zyvo::files {

FileReader::FileReader(const std::string& path) {
  // Not waiting for a writer, should the path name a pipe.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(status.st_size);
}

FileReader::~FileReader() {
  if (fd_ >= 0) close(fd_);
}

std::int64_t FileReader::Read(void* buffer, std::size_t count) {
  if (fd_ < 0) return -1;
  // A short read in the middle of a file (a signal, a network file system)
  // is read on, so that fewer bytes than asked mean the end.
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd_, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace zyvo::files
