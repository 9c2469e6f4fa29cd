#include "files/gathered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zyvo::files {

GatheredFile::GatheredFile(const std::string& path)
    : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
  pending_.reserve(kGather);
}

GatheredFile::~GatheredFile() {
  Flush();
  if (fd_ >= 0) close(fd_);
}

void GatheredFile::Append(const char* bytes, std::size_t count) {
  pending_.insert(pending_.end(), bytes, bytes + count);
  if (pending_.size() >= kGather) Flush();
}

void GatheredFile::Flush() {
  std::size_t done = 0;
  while (fd_ >= 0 && done < pending_.size()) {
    const ssize_t n = write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

}  // namespace zyvo::files
