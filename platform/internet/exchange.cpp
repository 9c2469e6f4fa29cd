#include "internet/exchange.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "internet/cancel_waits.h"
#include "internet/curl_errors.h"
#include "internet/wait_hook.h"

namespace zyvo::internet {
namespace {

constexpr std::size_t kStageSize = 256 * 1024;

int StatusOf(std::string_view statusLine) {
  const std::size_t space = statusLine.find(' ');
  if (space == statusLine.npos) return 0;
  int status = 0;
  for (std::size_t i = space + 1; i < statusLine.size() && statusLine[i] >= '0' && statusLine[i] <= '9'; ++i)
    status = status * 10 + (statusLine[i] - '0');
  return status;
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

void InitializeTransport() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const std::string* Reply::Header(std::string_view name) const {
  for (const HeaderLine& line : headers)
    if (line.name.size() == name.size() && strncasecmp(line.name.data(), name.data(), name.size()) == 0)
      return &line.value;
  return nullptr;
}

Exchange::Exchange() : multi_((InitializeTransport(), curl_multi_init())), easy_(curl_easy_init()) {
  kept_.reserve(CURL_MAX_WRITE_SIZE);
  staged_.reserve(kStageSize);
}

Exchange::~Exchange() {
  Abandon();
  curl_easy_cleanup(easy_);
  curl_multi_cleanup(multi_);
}

void Exchange::Abandon() {
  if (active_) curl_multi_remove_handle(multi_, easy_);
  active_ = false;
  curl_slist_free_all(headerList_);
  headerList_ = nullptr;
}

DWORD Exchange::Start(const ExchangeSetup& setup) {
  Abandon();
  ended_ = false;
  cancelled_ = false;
  result_ = CURLE_OK;
  errorBuffer_[0] = '\0';
  errorText_.clear();
  reply_ = Reply{};
  replyComplete_ = false;
  target_ = nullptr;
  room_ = 0;
  kept_.clear();
  keptOffset_ = 0;
  receivePaused_ = false;
  staged_.clear();
  stagedOffset_ = 0;
  declared_ = setup.body == ExchangeSetup::Body::Streamed ? setup.streamedLength : 0;
  accepted_ = handed_ = 0;
  sendPaused_ = false;
  bodyWanted_ = false;
  if (!multi_ || !easy_) {
    NoteFailure("the transport could not be set up");
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  if (const DWORD error = Configure(setup); error != ERROR_SUCCESS) return error;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    NoteFailure("the transfer could not be started");
    return ERROR_INTERNET_INTERNAL_ERROR;
  }
  active_ = true;
  return ERROR_SUCCESS;
}

void Exchange::NoteFailure(std::string text) { errorText_ = std::move(text); }

void Exchange::Perform() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE || message->easy_handle != easy_) continue;
    ended_ = true;
    result_ = message->data.result;
    if (result_ != CURLE_OK) NoteFailure(errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result_));
  }
}

void Exchange::WaitForWork(int milliseconds) {
  if (ended_ || receivePaused_ || sendPaused_) return;
  curl_multi_poll(multi_, nullptr, 0, milliseconds, nullptr);
  RunWaitWork();
}

bool Exchange::Cancelled() {
  if (!cancelled_ && WaitsCancelled()) {
    Abandon();
    cancelled_ = true;
    NoteFailure("the wait was cancelled");
  }
  return cancelled_;
}

template <typename Ready>
void Exchange::DriveUntil(Ready ready) {
  while (active_ && !ready() && !ended_ && !Cancelled()) {
    Perform();
    if (ready() || ended_) return;
    WaitForWork();
  }
}

DWORD Exchange::EndError() {
  if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (result_ != CURLE_OK) return ErrorForTransfer(result_, easy_);
  NoteFailure("the connection ended before the exchange was complete");
  return ERROR_INTERNET_CONNECTION_ABORTED;
}

// Headers.

std::size_t Exchange::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<Exchange*>(self)->TakeHeaderLine(std::string_view(data, size * count));
  return size * count;
}

void Exchange::TakeHeaderLine(std::string_view line) {
  if (replyComplete_) return;  // trailers of a chunked body
  line = WithoutLineEnd(line);
  if (line.starts_with("HTTP/")) {
    reply_ = Reply{};
    reply_.statusLine = line;
    reply_.status = StatusOf(line);
  } else if (line.empty()) {
    replyComplete_ = reply_.status >= 200;  // an interim 1xx reply is followed by another
  } else if (const std::size_t colon = line.find(':'); colon != line.npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    reply_.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
}

DWORD Exchange::AwaitReply() {
  if (!active_) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  DriveUntil([this] { return replyComplete_; });
  if (replyComplete_) return ERROR_SUCCESS;
  if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
  long connectCode = 0;
  curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  if (connectCode == 407) {
    // The proxy refused the tunnel; its answer stands as the reply, without a body.
    reply_ = Reply{407, "HTTP/1.1 407 Proxy Authentication Required", {}};
    replyComplete_ = true;
    result_ = CURLE_OK;
    return ERROR_SUCCESS;
  }
  if (result_ != CURLE_OK) return ErrorForTransfer(result_, easy_);
  NoteFailure("the server ended the exchange without a reply");
  return ERROR_HTTP_INVALID_SERVER_RESPONSE;
}

// Receiving the body.

std::size_t Exchange::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  return static_cast<Exchange*>(self)->TakeBody(data, size * count);
}

std::size_t Exchange::TakeBody(const char* data, std::size_t size) {
  if (keptOffset_ < kept_.size()) {
    receivePaused_ = true;  // curl keeps this piece and hands it over again on resume
    return CURL_WRITEFUNC_PAUSE;
  }
  // Without a reader (room 0) the whole piece is kept.
  const std::size_t fits = std::min(size, room_);
  if (fits > 0) std::memcpy(target_, data, fits);
  target_ += fits;
  room_ -= fits;
  kept_.assign(data + fits, data + size);
  keptOffset_ = 0;
  return size;
}

void Exchange::ResumeReceiving() {
  // curl hands the paused piece over from inside curl_easy_pause.
  receivePaused_ = false;
  curl_easy_pause(easy_, CURLPAUSE_CONT);
}

DWORD Exchange::Read(char* buffer, std::size_t size, std::size_t& got) {
  if (!replyComplete_) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  got = std::min(size, kept_.size() - keptOffset_);
  std::memcpy(buffer, kept_.data() + keptOffset_, got);
  keptOffset_ += got;
  target_ = buffer + got;
  room_ = size - got;
  while (active_ && room_ > 0 && keptOffset_ == kept_.size() && !ended_ && !Cancelled()) {
    if (receivePaused_) {
      ResumeReceiving();
      continue;
    }
    Perform();
    if (room_ > 0) WaitForWork();
  }
  got = size - room_;
  target_ = nullptr;
  room_ = 0;
  if (got > 0 || keptOffset_ < kept_.size()) return ERROR_SUCCESS;
  if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (ended_ && result_ != CURLE_OK) return ErrorForTransfer(result_, easy_);
  return ERROR_SUCCESS;
}

DWORD Exchange::AwaitBody(std::size_t& available) {
  available = 0;
  if (!replyComplete_) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWakeMilliseconds);
  target_ = nullptr;
  room_ = 0;
  while (active_ && keptOffset_ == kept_.size() && !ended_ && !Cancelled()) {
    if (receivePaused_) {
      ResumeReceiving();  // the paused piece comes into kept_
      continue;
    }
    Perform();
    if (keptOffset_ < kept_.size() || ended_) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    WaitForWork(static_cast<int>(left));
  }
  available = kept_.size() - keptOffset_;
  if (available > 0) return ERROR_SUCCESS;
  if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (ended_) return result_ == CURLE_OK ? ERROR_SUCCESS : ErrorForTransfer(result_, easy_);
  return active_ ? ERROR_IO_PENDING : ERROR_SUCCESS;
}

// Sending a streamed body.

std::size_t Exchange::OnSend(char* buffer, std::size_t size, std::size_t count, void* self) {
  return static_cast<Exchange*>(self)->GiveBody(buffer, size * count);
}

std::size_t Exchange::GiveBody(char* buffer, std::size_t size) {
  bodyWanted_ = true;
  const std::size_t available = staged_.size() - stagedOffset_;
  if (available == 0) {
    if (handed_ == declared_) return 0;
    sendPaused_ = true;
    return CURL_READFUNC_PAUSE;
  }
  const std::size_t given = std::min(available, size);
  std::memcpy(buffer, staged_.data() + stagedOffset_, given);
  stagedOffset_ += given;
  handed_ += given;
  return given;
}

void Exchange::ResumeSending() {
  sendPaused_ = false;
  curl_easy_pause(easy_, CURLPAUSE_CONT);
}

DWORD Exchange::AwaitBodyWanted() {
  if (!active_) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  DriveUntil([this] { return bodyWanted_ || replyComplete_; });
  return bodyWanted_ || replyComplete_ ? ERROR_SUCCESS : EndError();
}

DWORD Exchange::Flush() {
  while (active_ && stagedOffset_ < staged_.size() && !ended_ && !Cancelled()) {
    if (sendPaused_) ResumeSending();
    Perform();
    if (stagedOffset_ < staged_.size()) WaitForWork();
  }
  if (stagedOffset_ < staged_.size()) return EndError();
  staged_.clear();
  stagedOffset_ = 0;
  return ERROR_SUCCESS;
}

DWORD Exchange::Write(const char* data, std::size_t size) {
  if (!active_) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  if (size > declared_ - accepted_) return ERROR_INVALID_PARAMETER;
  if (ended_) return EndError();
  accepted_ += size;
  while (size > 0) {
    const std::size_t taken = std::min(size, kStageSize - staged_.size());
    staged_.insert(staged_.end(), data, data + taken);
    data += taken;
    size -= taken;
    if (staged_.size() == kStageSize)
      if (const DWORD error = Flush(); error != ERROR_SUCCESS) return error;
  }
  return ERROR_SUCCESS;
}

DWORD Exchange::EndBody() {
  if (!active_) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  if (accepted_ < declared_) {
    Abandon();
    return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  }
  if (const DWORD error = Flush(); error != ERROR_SUCCESS) return error;
  if (sendPaused_) ResumeSending();  // curl learns that the body is complete
  return ERROR_SUCCESS;
}

}  // namespace zyvo::internet
