// A temporary file that lives as long as the object: made in the temporary
// folder with the given prefix and the ".tmp" ending (MakeTempFile), removed
// when the object goes, on every way out of the code that holds it.
#pragma once

#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

class ZYVO_INTERNAL TemporaryFile {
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

}  // namespace zyvo::files
