#include "publish/item_upload_body.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/file_reader.h"
#include "frame/clamped_long.h"
#include "locale/resource_module.h"
#include "net/internet_error.h"
#include "resource_ids.h"
#include "runtime/utf.h"
#include "progress/stopwatch.h"
#include "ui/dialog_window.h"

namespace mivora::publish {
namespace {

// The item's file is read in pieces this large: much smaller reads would cost
// more than the transfer itself, and progress and cancellation are looked at
// after each piece.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr double kReportSeconds = 0.25;
constexpr double kStartSeconds = 1.5;
constexpr std::uint64_t kLargestDeclaredLength = 0xFFFFFFFF;

bool Write(HINTERNET request, const char* bytes, std::size_t count) {
  DWORD written = 0;
  return InternetWriteFile(request, bytes, static_cast<DWORD>(count), &written) && written == count;
}
bool Write(HINTERNET request, const std::string& bytes) { return Write(request, bytes.data(), bytes.size()); }

// The progress of the item's file and the rule that reports it.
class UploadProgress {
 public:
  UploadProgress(const progress::Stopwatch& clock, progress::CWinInetCallback* sink, std::u16string fileName,
                 std::uint64_t total)
      : clock_(clock), sink_(sink), fileName_(std::move(fileName)), total_(total) {}

  // The request has been started: the first report is due a quarter second later.
  void RequestStarted() { lastReport_ = clock_.Seconds(); }
  void Add(std::uint64_t bytes) { written_ += bytes; }

  // The rule after each piece of the file; false when the sink said stop.
  bool Report() {
    const double now = clock_.Seconds();
    if (now <= lastReport_ + kReportSeconds) return true;
    lastReport_ = now;
    const auto rate = static_cast<std::uint64_t>(static_cast<double>(written_) / now);
    if (rate > 0) secondsToGo_ = frame::ClampedToLong((total_ - written_) / rate);
    bool carryOn = true;
    if (now > kStartSeconds && !started_) {
      if (sink_) sink_->Start(LoadResString(IDS_UPLOADING_FILE), fileName_, frame::ClampedToLong(total_));
      started_ = true;
    }
    if (started_ && sink_)
      sink_->Update(frame::ClampedToLong(written_), secondsToGo_, frame::ClampedToLong(rate), carryOn);
    zyvo::ui::DispatchOnePendingMessage();
    return carryOn;
  }

  // The upload ends here: a started sink is told how.
  void Finish(bool success) {
    if (started_ && sink_) sink_->Finish(success);
  }

 private:
  const progress::Stopwatch& clock_;
  progress::CWinInetCallback* const sink_;
  const std::u16string fileName_;
  const std::uint64_t total_;
  std::uint64_t written_ = 0;
  double lastReport_ = 0;
  LONG secondsToGo_ = -1;
  bool started_ = false;
};

enum class Streamed { Done, WriteFailed, Stopped };

// Writes the file's bytes, up to the size it had when it was opened or to an
// earlier end; after each piece, goOn(bytes in the piece) says whether to go on.
template <class GoOn>
Streamed StreamFile(HINTERNET request, zyvo::files::FileReader& file, const GoOn& goOn) {
  std::vector<char> piece(kPieceBytes);
  for (std::uint64_t left = file.Size(); left > 0;) {
    const std::int64_t read =
        file.Read(piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, kPieceBytes)));
    if (read <= 0) break;
    const auto bytes = static_cast<std::uint64_t>(read);
    if (!Write(request, piece.data(), bytes)) return Streamed::WriteFailed;
    left -= bytes;
    if (!goOn(bytes)) return Streamed::Stopped;
  }
  return Streamed::Done;
}

net::PostMultipartResult Failed(const char16_t* failedStep) {
  net::ReportInternetError(failedStep);
  return net::PostMultipartFailed;
}

// A call on the request failed: the upload was cancelled when the call's wait
// was (InternetCancelWaits: a command line's Ctrl-C), else it failed and is
// reported. A started sink is told either way.
net::PostMultipartResult RequestFailed(const char16_t* failedStep, UploadProgress* progress = nullptr) {
  const bool cancelled = GetLastError() == ERROR_INTERNET_OPERATION_CANCELLED;
  if (!cancelled) net::ReportInternetError(failedStep);
  if (progress) progress->Finish(false);
  return cancelled ? net::PostMultipartCancelled : net::PostMultipartFailed;
}

}  // namespace

net::PostMultipartResult WriteItemUploadBody(HINTERNET request, progress::CWinInetCallback* sink,
                                             const ItemUploadForm& form, const std::u16string& boundary) {
  // The files: the item's must open, a thumbnail that does not open is left out.
  zyvo::files::FileReader file(zyvo::Utf16ToUtf8(form.filePath));
  if (!file.IsOpen()) return Failed(u"Error on opening File");
  zyvo::files::FileReader thumbnail(zyvo::Utf16ToUtf8(form.thumbnailPath));

  // The parts around the files, and the total length they make.
  const progress::Stopwatch clock;
  const std::string head = HeadPart(form, boundary);
  const std::string thumbnailPart = thumbnail.IsOpen() ? ThumbnailPart(form.thumbnailPath, boundary) : "";
  const std::string tail = TailPart(form, boundary);
  const std::uint64_t total = head.size() + file.Size() + tail.size() +
                              (thumbnail.IsOpen() ? thumbnailPart.size() + thumbnail.Size() : 0);
  if (total > kLargestDeclaredLength) return Failed(u"Calling HttpSendRequestEx()");

  // Start the request with the total as its declared length.
  INTERNET_BUFFERS buffers{};
  buffers.dwStructSize = sizeof buffers;
  buffers.dwBufferTotal = static_cast<DWORD>(total);
  if (!HttpSendRequestEx(request, &buffers, nullptr, 0, 0)) return RequestFailed(u"Calling HttpSendRequestEx()");
  UploadProgress progress(clock, sink, FileNamesOf(form.filePath).fileName, total);
  progress.RequestStarted();

  // The head part, then the item's file with progress reports.
  if (!Write(request, head)) return RequestFailed(u"Calling InternetWriteFile()", &progress);
  progress.Add(head.size());
  const Streamed item = StreamFile(request, file, [&](std::uint64_t bytes) {
    progress.Add(bytes);
    return progress.Report();
  });
  if (item == Streamed::WriteFailed) return RequestFailed(u"Calling InternetWriteFile()", &progress);
  if (item == Streamed::Stopped) {
    progress.Finish(false);
    return net::PostMultipartCancelled;
  }

  // The thumbnail, without reports.
  if (thumbnail.IsOpen() && (!Write(request, thumbnailPart) ||
                             StreamFile(request, thumbnail, [](std::uint64_t) { return true; }) != Streamed::Done))
    return RequestFailed(u"Calling InternetWriteFile()", &progress);

  // The tail part, and the end of the request.
  if (!Write(request, tail)) return RequestFailed(u"Calling InternetWriteFile()", &progress);
  progress.Finish(true);
  if (!HttpEndRequest(request, nullptr, 0, 0)) return RequestFailed(u"Calling HttpEndRequest()");
  return net::PostMultipartDone;
}

}  // namespace mivora::publish
