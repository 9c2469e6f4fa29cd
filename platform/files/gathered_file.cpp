#include "files/gathered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "files/descriptor.h"

namespace zyvo::files {

GatheredFile::GatheredFile(const std::string& path)
    : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
  if (fd_.get() >= 0) writer_ = std::thread([this] { WriteHandedPieces(); });
}

GatheredFile::~GatheredFile() {
  if (fd_.get() < 0) return;
  Flush();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void GatheredFile::Append(const char* bytes, std::size_t count) {
  if (fd_.get() < 0) return;
  while (count > 0) {
    std::vector<char>& piece = Filling();
    if (piece.capacity() < kPieceSize) piece.reserve(kPieceSize);
    const std::size_t taken = std::min(count, kPieceSize - piece.size());
    piece.insert(piece.end(), bytes, bytes + taken);
    bytes += taken;
    count -= taken;
    if (piece.size() == kPieceSize) HandOver();
  }
}

void GatheredFile::Flush() {
  if (fd_.get() < 0) return;
  if (!Filling().empty()) HandOver();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return written_ == handed_; });
}

void GatheredFile::HandOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++handed_;
  changed_.notify_all();
  // The next piece to fill is the one handed kPieces pieces ago.
  changed_.wait(lock, [this] { return handed_ - written_ < kPieces; });
}

void GatheredFile::WriteHandedPieces() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || written_ < handed_; });
    if (written_ == handed_) return;  // ending, and nothing is left
    std::vector<char>& piece = pieces_[written_ % kPieces];
    lock.unlock();
    // After a failed write the rest is not written, but still taken, so that
    // the caller never waits for a writer that has stopped.
    if (!failed_.load(std::memory_order_relaxed) && !WriteAll(fd_.get(), piece.data(), piece.size()))
      failed_.store(true, std::memory_order_release);
    piece.clear();
    lock.lock();
    ++written_;
    changed_.notify_all();
  }
}

}  // namespace zyvo::files
