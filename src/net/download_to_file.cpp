#include "net/download_to_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "files/gathered_file.h"
#include "frame/clamped_long.h"
#include "frame/message_text.h"
#include "locale/resource_module.h"
#include "net/internet_handle.h"
#include "net/open_url.h"
#include "net/portal_hosts.h"
#include "net/proxy_authentication.h"
#include "progress/stopwatch.h"
#include "resource_ids.h"
#include "runtime/utf.h"
#include "ui/dialog_window.h"
#include "ui/message_box.h"

namespace mivora::net {
namespace {

constexpr DWORD kReadSize = 1023;
constexpr double kTickSeconds = 0.25;
constexpr double kStartSeconds = 1.5;

// The server's Content-Length in 64 bits (read as text: the number form
// holds 32); 0 when there is none or it is no number.
std::int64_t ServerContentLength(HINTERNET request) {
  char16_t text[32];
  DWORD size = sizeof text;
  if (!HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return 0;
  const std::string digits = zyvo::Utf16ToUtf8(std::u16string_view(text, size / sizeof(char16_t)));
  std::int64_t length = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  return error == std::errc() && end == digits.data() + digits.size() ? length : 0;
}

// A failed network call ends the transfer as failed, or as cancelled when
// its wait was cancelled (InternetCancelWaits: a command line's Ctrl-C).
TransferResult FailureOfLastCall() {
  return GetLastError() == ERROR_INTERNET_OPERATION_CANCELLED ? TransferCancelled : TransferFailed;
}

void ShowTokenBox(UINT textId, UINT captionId, const std::u16string& url) {
  const std::u16string text = FormatMessageText(LoadResString(textId), {url});
  zyvo::ui::MessageBox(nullptr, text, LoadResString(captionId), zyvo::ui::MB_ICONEXCLAMATION | zyvo::ui::MB_TOPMOST);
}
void ShowAccessDeniedBox(const std::u16string& url) { ShowTokenBox(IDS_ACCESS_DENIED, IDS_AUTHORIZATION_FAILURE, url); }
void ShowInvalidTokenBox() { ShowTokenBox(IDS_INVALID_CREDENTIALS, IDS_INVALID_TOKEN, u""); }

// A refused request (403): retry with a portal token. TransferDone when the
// new request in `request` is accepted; any other result ends the transfer.
// Only the portal's own hosts are sent the token: for any other host the
// refusal is final, and the remembered token stays.
TransferResult RetryWithToken(const WebContext& context, HINTERNET session, InternetHandle& request,
                              const std::u16string& url, std::u16string& referer, bool allowHttpsRedirect) {
  if (!IsPortalAddress(url)) {
    ShowAccessDeniedBox(url);
    return TransferAccessDenied;
  }
  TransferResult result = RequestWithToken(context, session, request.ref(), url, referer, allowHttpsRedirect);
  if (result == TransferInvalidToken) {
    // The remembered token was refused: forget it, so the token service asks the user.
    ForgetCachedToken(context);
    result = RequestWithToken(context, session, request.ref(), url, referer, allowHttpsRedirect);
    if (result == TransferDone) return TransferDone;
    ForgetCachedToken(context);
    if (result == TransferAccessDenied) ShowAccessDeniedBox(url);
    if (result == TransferInvalidToken) ShowInvalidTokenBox();
    return result;
  }
  if (result == TransferAccessDenied) ShowAccessDeniedBox(url);
  return result;
}

// Progress of one transfer and the rules of its ticks. Counts are 64-bit;
// the sink gets them clamped to 32 bits, and a total past 32 bits as an
// unknown size.
struct Progress {
  std::int64_t total = -1;
  std::int64_t bytesDone = 0;
  std::int64_t secondsToGo = -1;
  std::int64_t bytesPerSecond = 0;
  double lastTick = 0;
  bool started = false;

  LONG TotalForSink() const { return total > std::numeric_limits<LONG>::max() ? -1 : static_cast<LONG>(total); }
};

}  // namespace

TransferResult DownloadToFile(const WebContext& context, progress::CWinInetCallback* callback,
                              const std::u16string& agent, std::u16string& url, const std::u16string& referer,
                              LONG size, const std::u16string& targetFile, LONG* elapsedMs,
                              bool allowHttpsRedirect) {
  // Open the session and the request.
  const InternetHandle session(InternetOpen(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return TransferFailed;
  const std::u16string requestedUrl = url;
  std::u16string requestReferer = referer;
  SetLastError(ERROR_SUCCESS);
  InternetHandle request(OpenUrl(context, session.get(), url, requestReferer, allowHttpsRedirect));
  if (!request) return FailureOfLastCall();

  // The reply's status decides what happens next.
  DWORD status = StatusOf(request.get());
  if (status == 407 && !ResolveProxyAuthentication(context, request.get(), status, false)) return TransferFailed;
  if (status == 403) {
    const TransferResult retried =
        RetryWithToken(context, session.get(), request, requestedUrl, requestReferer, allowHttpsRedirect);
    if (retried != TransferDone) return retried;
  }
  if (status == 404) return TransferNotFound;

  // Every other status is a reply whose body is wanted.
  Progress progress;
  if (size > 0) {
    progress.total = size;
  } else if (const std::int64_t announced = ServerContentLength(request.get()); announced > 0) {
    progress.total = announced;
  }
  const progress::Stopwatch clock;
  zyvo::files::GatheredFile target(zyvo::Utf16ToUtf8(targetFile));
  if (!target.ok()) return TransferFailed;

  // Ends the transfer: what arrived is in the file, Finish tells a started callback.
  const auto end = [&](TransferResult result) {
    target.Flush();
    if (result == TransferDone && !target.ok()) result = TransferFailed;
    if (progress.started && callback) callback->Finish(result == TransferDone);
    if (result == TransferDone && elapsedMs)
      *elapsedMs = frame::ClampedToLong(static_cast<std::int64_t>(clock.Seconds() * 1000));
    return result;
  };

  char buffer[kReadSize];
  // Bytes that reads hand over without waiting, as the last wait said: the
  // reads take them before the next wait.
  DWORD available = 0;
  progress.lastTick = clock.Seconds();
  for (;;) {
    // The wait for body bytes ends within a quarter second, so the ticks (and
    // with them the callback's cancel) go on while the server is silent.
    if (available == 0 && InternetQueryDataAvailable(request.get(), &available, 0, 0) && available == 0)
      return end(TransferDone);
    if (available > 0) {
      DWORD received = 0;
      if (!InternetReadFile(request.get(), buffer, std::min(available, kReadSize), &received))
        return end(FailureOfLastCall());
      if (received == 0) return end(TransferDone);
      available -= received;
      target.Append(buffer, received);
      if (!target.ok()) return end(TransferFailed);
      progress.bytesDone += received;
    } else if (GetLastError() != ERROR_IO_PENDING) {
      return end(FailureOfLastCall());
    }
    const double elapsed = clock.Seconds();
    if (elapsed - progress.lastTick <= kTickSeconds) continue;

    // A progress tick: at most four a second.
    progress.lastTick = elapsed;
    progress.bytesPerSecond = static_cast<std::int64_t>(static_cast<double>(progress.bytesDone) / elapsed);
    if (progress.total > 0 && progress.bytesPerSecond > 0)
      progress.secondsToGo = static_cast<std::int64_t>(static_cast<double>(progress.total - progress.bytesDone) /
                                                       static_cast<double>(progress.bytesPerSecond));
    bool continueTransfer = true;
    if (elapsed > kStartSeconds && !progress.started) {
      if (callback) callback->Start(url, targetFile, progress.TotalForSink());
      progress.started = true;
    }
    if (callback && progress.started)
      callback->Update(frame::ClampedToLong(progress.bytesDone), frame::ClampedToLong(progress.secondsToGo),
                       frame::ClampedToLong(progress.bytesPerSecond), continueTransfer);
    zyvo::ui::DispatchOnePendingMessage();
    if (!continueTransfer) return end(TransferCancelled);
  }
}

}  // namespace mivora::net
