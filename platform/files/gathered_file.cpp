#include "files/gathered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "files/descriptor.h"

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
  if (fd_ >= 0 && !WriteAll(fd_, pending_.data(), pending_.size())) failed_ = true;
  pending_.clear();
}

}  // namespace zyvo::files
