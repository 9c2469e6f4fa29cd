/*
 * Reads a request's body at most once: ReadWhole, Read and Drain all go through Pull, which runs
 * the reader, counts the bytes and paces them. Whichever comes first gets the pieces; a later call
 * delivers nothing and returns the stored outcome.
 */
#include "portal/request_body.h"

#include <algorithm>
#include <chrono>

#include "portal/raw_bodies.h"

namespace zyvo::portal {

RequestBody::RequestBody(const httplib::Request& req, const httplib::ContentReader* reader,
                         std::uint64_t bytesPerSecond, const StopSignal& stop)
    : req_(req), reader_(reader), bytesPerSecond_(bytesPerSecond), stop_(stop) {}

bool RequestBody::ReadWhole() {
  // cpp-httplib hands handlers its own request object, not const, as const.
  std::string& whole = const_cast<httplib::Request&>(req_).body;
  return Pull(
      [&whole](std::string_view piece) {
        whole.append(piece);
        return true;
      },
      false);
}

bool RequestBody::Read(const std::function<bool(std::string_view piece)>& receive) { return Pull(receive, true); }

void RequestBody::Drain() {
  Pull([](std::string_view) { return true; }, true);
}

bool RequestBody::Pull(const std::function<bool(std::string_view piece)>& receive, bool keep) {
  if (read_) return complete_;
  read_ = true;
  if (!reader_) return complete_ = true;
  const MultipartTypeHidden raw(req_);
  const auto start = std::chrono::steady_clock::now();
  bool receiving = true;
  complete_ = (*reader_)([&](const char* data, std::size_t length) {
    const std::string_view piece(data, length);
    // With 4194300 bytes kept of the 4194304 allowed, a 10-byte piece adds its first 4.
    if (keep && kept_.size() < kKeptBodyBytes) kept_.append(piece.substr(0, kKeptBodyBytes - kept_.size()));
    size_ += length;
    // A receiver that has had enough gets no more; the rest is still read.
    receiving = receiving && receive(piece);
    if (bytesPerSecond_ == 0) return true;
    // Counted from the start, so time spent in receive is not added on top: at 65536 bytes per
    // second, 131072 bytes are due after 2 seconds.
    const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(static_cast<double>(size_) / bytesPerSecond_));
    return stop_.WaitUntil(due);
  });
  // complete_ tells of the transfer alone; a receiver's refusal shows only in this call's result.
  return complete_ && receiving;
}

}  // namespace zyvo::portal
