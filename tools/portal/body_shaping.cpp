#include "portal/body_shaping.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace zyvo::portal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxPiece = std::size_t{64} * 1024;
constexpr std::uint64_t kPiecesPerSecond = 10;  // a throttled body goes out in tenth-of-a-second pieces

// Where the bytes of the answer come from: its content provider, or its body text.
struct BodySource {
  httplib::ContentProvider provide;
  std::optional<std::size_t> length;  // nullopt: unknown until the provider says done
};

BodySource TakeSource(httplib::Response& res) {
  if (res.content_provider_) {
    BodySource source{std::move(res.content_provider_), std::nullopt};
    res.content_provider_ = nullptr;
    // cpp-httplib treats a provider of length 0 as one without a length.
    if (!res.is_chunked_content_provider_ && res.content_length_ > 0) source.length = res.content_length_;
    return source;
  }
  auto text = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  const std::size_t length = text->size();
  return {[text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(text->data() + offset, std::min({length, text->size() - offset, kMaxPiece}));
          },
          length};
}

// Sends the body's bytes on to the connection at the fault's pace, and ends
// it at the cut.
class Shaper {
 public:
  Shaper(const ResponseFaults& faults, const StopSignal& stop) : faults_(faults), stop_(stop) {}

  // False when the body must end here: the cut is reached, the client is
  // gone, or the emulator stops.
  bool Forward(const char* data, std::size_t size, httplib::DataSink& sink) {
    while (size > 0) {
      if (CutReached()) return false;
      const std::size_t piece = PieceSize(size);
      if (!WaitForPace()) return false;
      if (!sink.write(data, piece)) return false;
      sent_ += piece;
      data += piece;
      size -= piece;
    }
    return !CutReached();
  }

 private:
  bool CutReached() const { return faults_.cutAfter && sent_ >= *faults_.cutAfter; }

  std::size_t PieceSize(std::size_t available) const {
    std::uint64_t piece = std::min<std::uint64_t>(available, kMaxPiece);
    if (faults_.bytesPerSecond) {
      piece = std::min(piece, std::max<std::uint64_t>(1, faults_.bytesPerSecond / kPiecesPerSecond));
    }
    if (faults_.cutAfter) piece = std::min(piece, *faults_.cutAfter - sent_);
    return static_cast<std::size_t>(piece);
  }

  // Holds the next piece back until the bytes sent so far fit the rate.
  bool WaitForPace() {
    if (!faults_.bytesPerSecond) return !stop_.Raised();
    if (!started_) started_ = Clock::now();
    const auto due = *started_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(double(sent_) / double(faults_.bytesPerSecond)));
    return stop_.WaitUntil(due);
  }

  const ResponseFaults faults_;
  const StopSignal& stop_;
  std::uint64_t sent_ = 0;
  std::optional<Clock::time_point> started_;
};

// Calls the source with a sink of our own that passes its bytes through the
// shaper; false when the body must end there.
bool Pull(const BodySource& source, Shaper& shaper, std::size_t offset, std::size_t length, httplib::DataSink& sink) {
  bool ended = false;
  httplib::DataSink through;
  through.write = [&](const char* data, std::size_t size) {
    ended = ended || !shaper.Forward(data, size, sink);
    return !ended;
  };
  through.is_writable = [&] { return !ended && sink.is_writable(); };
  through.done = [&] {
    if (sink.done) sink.done();
  };
  return source.provide(offset, length, through) && !ended;
}

}  // namespace

void ShapeBody(httplib::Response& res, const ResponseFaults& faults, const StopSignal& stop) {
  auto source = std::make_shared<BodySource>(TakeSource(res));
  auto shaper = std::make_shared<Shaper>(faults, stop);
  httplib::ContentProviderResourceReleaser releaser = std::move(res.content_provider_resource_releaser_);
  res.content_provider_resource_releaser_ = nullptr;
  std::string type = res.get_header_value("Content-Type");
  if (type.empty()) type = "application/octet-stream";
  res.headers.erase("Content-Type");  // the provider setters add it again

  if (source->length && !faults.chunked) {
    res.set_content_provider(
        *source->length, type,
        [source, shaper](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return Pull(*source, *shaper, offset, length, sink);
        },
        std::move(releaser));
    return;
  }
  res.set_chunked_content_provider(
      type,
      [source, shaper](std::size_t offset, httplib::DataSink& sink) {
        if (!source->length) return Pull(*source, *shaper, offset, 0, sink);
        if (offset >= *source->length) {
          sink.done();
          return true;
        }
        return Pull(*source, *shaper, offset, *source->length - offset, sink);
      },
      std::move(releaser));
}

}  // namespace zyvo::portal
