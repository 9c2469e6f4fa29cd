// Reading a regular file from its start, in pieces of the caller's size: the
// platform's "open for reading, others may read too", size and read calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

class ZYVO_INTERNAL FileReader {
 public:
  // Opens path for reading. A folder, a device or anything else that is not a
  // regular file does not open, nor does a file this process may not read.
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The file's size in bytes when it was opened; 0 when it is not open.
  std::uint64_t Size() const { return size_; }
  // Reads up to count bytes into buffer: the count read (fewer only at the end
  // of the file, 0 there), or -1 when the read fails or the file is not open.
  std::int64_t Read(void* buffer, std::size_t count);

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace zyvo::files
