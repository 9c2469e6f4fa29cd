// A temporary file of the package code (temporary folder, the given prefix,
// the ".tmp" ending), removed when the object goes.
#pragma once

#include <string>

namespace mivora::packages {

class TemporaryFile {
 public:
  // Makes the file at once; path() is empty when it could not be made.
  explicit TemporaryFile(const std::string& prefix);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::u16string& path() const { return path_; }

 private:
  std::u16string path_;
};

}  // namespace mivora::packages
