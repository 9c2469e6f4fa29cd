// A file descriptor owned by one object: closed when the object goes, unless
// it was closed or handed on before. And the writing of a whole buffer to a
// descriptor.
#pragma once

#include <cstddef>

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

// Writes all size bytes to fd, writing on after a short write or a signal;
// false when the system refuses a write or takes no byte.
ZYVO_INTERNAL bool WriteAll(int fd, const void* bytes, std::size_t size);

}  // namespace zyvo::files
