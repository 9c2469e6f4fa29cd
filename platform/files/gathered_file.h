// A file written from its start, created or emptied, with the bytes gathered
// into large writes: what a download writes its body into.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::files {

class ZYVO_INTERNAL GatheredFile {
 public:
  // Creates the file at path (UTF-8) or empties the one there.
  explicit GatheredFile(const std::string& path);
  ~GatheredFile();  // writes what is gathered, then closes
  GatheredFile(const GatheredFile&) = delete;
  GatheredFile& operator=(const GatheredFile&) = delete;

  // False once the file could not be made or a write failed.
  bool ok() const { return fd_ >= 0 && !failed_; }
  void Append(const char* bytes, std::size_t count);
  // Puts everything appended so far into the file.
  void Flush();

 private:
  static constexpr std::size_t kGather = 256 * 1024;
  int fd_;
  bool failed_ = false;
  std::vector<char> pending_;
};

}  // namespace zyvo::files
