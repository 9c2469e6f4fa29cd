// A file written from its start, created or emptied, with the bytes gathered
// into large pieces that a writer thread of its own puts into the file: what
// a download writes its body into, so that receiving the next bytes and
// writing the last ones overlap.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/descriptor.h"
#include "runtime/internal_api.h"

namespace zyvo::files {

class ZYVO_INTERNAL GatheredFile {
 public:
  // Creates the file at path (UTF-8) or empties the one there.
  explicit GatheredFile(const std::string& path);
  ~GatheredFile();  // writes what is gathered, ends the writer, then closes
  GatheredFile(const GatheredFile&) = delete;
  GatheredFile& operator=(const GatheredFile&) = delete;

  // False once the file could not be made or a write failed. The writer
  // works behind the caller, so a failed write shows here a few pieces
  // later, and at the latest once Flush has returned.
  bool ok() const { return fd_.get() >= 0 && !failed_.load(std::memory_order_acquire); }
  // Waits only while every piece is full and waiting for the writer.
  void Append(const char* bytes, std::size_t count);
  // Returns once everything appended so far is in the file.
  void Flush();

 private:
  // Large pieces, so that hand-overs are few and a busy machine's delay in
  // waking the writer seldom holds up the caller.
  static constexpr std::size_t kPieceSize = std::size_t{1024} * 1024;
  // The caller fills one piece while the writer writes the others, oldest
  // first: at most this many pieces in memory.
  static constexpr std::size_t kPieces = 4;

  std::vector<char>& Filling() { return pieces_[handed_ % kPieces]; }
  // Passes the piece being filled to the writer and waits for an empty one.
  void HandOver();
  void WriteHandedPieces();  // the writer thread

  Descriptor fd_;
  std::atomic<bool> failed_{false};
  std::array<std::vector<char>, kPieces> pieces_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t handed_ = 0;   // pieces handed to the writer so far
  std::size_t written_ = 0;  // of them, the ones the writer is done with
  bool ending_ = false;
  std::thread writer_;
};

}  // namespace zyvo::files
