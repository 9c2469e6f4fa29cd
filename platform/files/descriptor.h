// A file descriptor owned by one object: closed when the object goes, unless
// it was closed or handed on before.
#pragma once

#include "runtime/internal_api.h"

namespace zyvo::files {

class ZYVO_INTERNAL Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  // Closes the descriptor held, if any, and holds fd instead.
  void reset(int fd);
  // Hands the descriptor on; this object holds none after.
  int release();
  // Closes now; false when the system reports a failure (the last data not written out).
  bool Close();

 private:
  int fd_;
};

}  // namespace zyvo::files
