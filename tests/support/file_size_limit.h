// For as long as it lives, the process may write no file past a limit: a
// write past it fails with EFBIG (SIGXFSZ ignored), as a write to a full file
// system fails. Restores the limit and the signal's handling when it goes.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace zyvo::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    const rlimit limited{bytes, previous_.rlim_max};
    set_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool ok() const { return set_; }

 private:
  void (*previousHandler_)(int);
  rlimit previous_{};
  bool set_ = false;
};

}  // namespace zyvo::testing
