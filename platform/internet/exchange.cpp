/*
 * Runs one HTTP exchange at a time on a libcurl easy handle inside a multi handle, driven in small
 * steps by the calling thread. Start begins it, Write and EndBody feed a streamed body, AwaitReply
 * waits for the headers, and Read or AwaitBody deliver the reply's body. The callbacks run inside
 * Perform and the resume methods and share state_ with the waiting methods. A callback that has no
 * room or no bytes pauses its direction, and a waiting method must resume it before more can flow.
 * Cancelling returns the phase to idle and leaves a mark from which the interrupted call takes its
 * error.
 */
#include "internet/exchange.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include "internet/cancel_waits.h"
#include "internet/curl_errors.h"
#include "internet/wait_hook.h"

namespace zyvo::internet {
namespace {

// Limit of the staged send bytes; Write flushes whenever the stage reaches it.
constexpr std::size_t kStageSize = std::size_t{256} * 1024;

// "HTTP/1.1 200 OK" gives 200. A line without a space or without digits after it gives 0, which
// TakeHeaderLine does not accept as a final reply.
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

// Indexed by ExchangePhase, so the names must follow the enum's order. The assertion below notices
// a missing name but not two swapped ones.
constexpr const char* kPhaseNames[] = {"idle", "running", "ended"};
static_assert(std::size(kPhaseNames) == static_cast<std::size_t>(ExchangePhase::Ended) + 1);

}  // namespace

const char* PhaseName(ExchangePhase phase) { return kPhaseNames[static_cast<std::size_t>(phase)]; }

void InitializeTransport() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header names compare without regard to case. With duplicates the first one wins, and the pointer
// is into this Reply, so it ends with it.
const std::string* Reply::Header(std::string_view name) const {
  for (const HeaderLine& line : headers)
    if (line.name.size() == name.size() && strncasecmp(line.name.data(), name.data(), name.size()) == 0)
      return &line.value;
  return nullptr;
}

// The comma operator makes the global setup run before curl_multi_init. A null handle is not
// reported here but by Start. Reserving CURL_MAX_WRITE_SIZE, the largest body piece libcurl hands
// over, spares TakeBody an allocation.
Exchange::Exchange() : multi_((InitializeTransport(), curl_multi_init())), easy_(curl_easy_init()) {
  state_.kept.reserve(CURL_MAX_WRITE_SIZE);
  state_.staged.reserve(kStageSize);
}

Exchange::~Exchange() {
  Abandon();
  curl_easy_cleanup(easy_);
  curl_multi_cleanup(multi_);
}

// The easy handle leaves the multi handle before the header list is freed, because a running
// transfer may still use the list. When idle there is no handle to remove.
void Exchange::Abandon() {
  if (state_.phase != ExchangePhase::Idle) curl_multi_remove_handle(multi_, easy_);
  state_.phase = ExchangePhase::Idle;
  curl_slist_free_all(headerList_);
  headerList_ = nullptr;
}

DWORD Exchange::Start(const ExchangeSetup& setup) {
  Abandon();
  // A new State clears the results of the previous exchange; the two buffers are moved across only
  // to keep their memory.
  State fresh;
  fresh.kept = std::move(state_.kept);
  fresh.kept.clear();
  fresh.staged = std::move(state_.staged);
  fresh.staged.clear();
  // Without a streamed body this is 0, so Write refuses any bytes and EndBody finds none
  // outstanding.
  fresh.declared = setup.body == ExchangeSetup::Body::Streamed ? setup.streamedLength : 0;
  state_ = std::move(fresh);
  errorBuffer_[0] = '\0';
  if (!multi_ || !easy_) {
    NoteFailure("the transport could not be set up");
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  if (const DWORD error = Configure(setup); error != ERROR_SUCCESS) return error;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    NoteFailure("the transfer could not be started");
    return ERROR_INTERNET_INTERNAL_ERROR;
  }
  state_.phase = ExchangePhase::Running;
  return ERROR_SUCCESS;
}

void Exchange::NoteFailure(std::string text) { state_.errorText = std::move(text); }

// The text reads, for example, "writing the body while the exchange is idle".
DWORD Exchange::OutOfOrder(const char* call) {
  NoteFailure(std::string(call) + " while the exchange is " + PhaseName(state_.phase));
  return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
}

// The callbacks may run before curl_multi_perform returns, so callers must look at state_ again
// afterwards. A finished transfer is learned from the message queue, which also carries its
// result.
void Exchange::Perform() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE || message->easy_handle != easy_) continue;
    state_.phase = ExchangePhase::Ended;
    state_.result = message->data.result;
    if (state_.result != CURLE_OK) NoteFailure(errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(state_.result));
  }
}

void Exchange::WaitForWork(int milliseconds) {
  // Nothing is left to wait for after the end, and a paused direction moves only when the caller
  // resumes it, so polling would just delay that.
  if (state_.phase == ExchangePhase::Ended || state_.receivePaused || state_.sendPaused) return;
  curl_multi_poll(multi_, nullptr, 0, milliseconds, nullptr);
  RunWaitWork();
}

// Turns the process-wide flag into a lasting state of this exchange: it stays cancelled after the
// flag is cleared, until Start replaces state_. Abandon also takes the phase out of Running, which
// ends the waiting loops.
bool Exchange::Cancelled() {
  if (!state_.cancelled && WaitsCancelled()) {
    Abandon();
    state_.cancelled = true;
    NoteFailure("the wait was cancelled");
  }
  return state_.cancelled;
}

template <typename Ready>
void Exchange::DriveUntil(Ready ready) {
  // ready comes before Cancelled, so a condition already met wins over a cancellation.
  while (state_.phase == ExchangePhase::Running && !ready() && !Cancelled()) {
    Perform();
    if (ready() || state_.phase == ExchangePhase::Ended) return;
    WaitForWork();
  }
}

// Names the error when a wait ended without what it waited for; even a transfer that libcurl calls
// successful is then a failure.
DWORD Exchange::EndError() {
  if (state_.cancelled) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (state_.result != CURLE_OK) return ErrorForTransfer(state_.result, easy_);
  NoteFailure("the connection ended before the exchange was complete");
  return ERROR_INTERNET_CONNECTION_ABORTED;
}

// Headers.

std::size_t Exchange::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<Exchange*>(self)->TakeHeaderLine(std::string_view(data, size * count));
  return size * count;
}

// Each status line starts the reply anew, so the headers of an interim reply are dropped: after
// "HTTP/1.1 100 Continue" and its empty line, the wait goes on until the empty line of, say, a
// 200.
void Exchange::TakeHeaderLine(std::string_view line) {
  if (state_.replyComplete) return;  // trailers of a chunked body
  line = WithoutLineEnd(line);
  if (line.starts_with("HTTP/")) {
    state_.reply = Reply{};
    state_.reply.statusLine = line;
    state_.reply.status = StatusOf(line);
  } else if (line.empty()) {
    state_.replyComplete = state_.reply.status >= 200;  // an interim 1xx reply is followed by another
  } else if (const std::size_t colon = line.find(':'); colon != line.npos) {
    // "Content-Type: text/plain" is stored as the name "Content-Type" and the value "text/plain".
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    state_.reply.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
}

DWORD Exchange::AwaitReply() {
  if (state_.phase == ExchangePhase::Idle) return OutOfOrder("waiting for the reply");
  DriveUntil([this] { return state_.replyComplete; });
  if (state_.replyComplete) return ERROR_SUCCESS;
  if (state_.cancelled) return ERROR_INTERNET_OPERATION_CANCELLED;
  long connectCode = 0;
  curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  if (connectCode == 407) {
    // The proxy refused the tunnel; its answer stands as the reply, without a body.
    state_.reply = Reply{407, "HTTP/1.1 407 Proxy Authentication Required", {}};
    state_.replyComplete = true;
    // Clearing the tunnel's error lets a later Read report an empty body instead of a failed
    // transfer.
    state_.result = CURLE_OK;
    return ERROR_SUCCESS;
  }
  if (state_.result != CURLE_OK) return ErrorForTransfer(state_.result, easy_);
  NoteFailure("the server ended the exchange without a reply");
  return ERROR_HTTP_INVALID_SERVER_RESPONSE;
}

// Receiving the body.

std::size_t Exchange::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  return static_cast<Exchange*>(self)->TakeBody(data, size * count);
}

// Fills the reader's buffer first and keeps the rest: with room for 100, a piece of 1000 bytes
// puts 900 into kept. Pausing while kept has unread bytes limits it to one piece, and makes it
// right for assign to overwrite it.
std::size_t Exchange::TakeBody(const char* data, std::size_t size) {
  if (state_.keptOffset < state_.kept.size()) {
    state_.receivePaused = true;  // curl keeps this piece and hands it over again on resume
    return CURL_WRITEFUNC_PAUSE;
  }
  // Without a reader (room 0) the whole piece is kept.
  const std::size_t fits = std::min(size, state_.room);
  if (fits > 0) std::memcpy(state_.target, data, fits);
  state_.target += fits;
  state_.room -= fits;
  state_.kept.assign(data + fits, data + size);
  state_.keptOffset = 0;
  return size;
}

// The flag is cleared first because TakeBody may run inside the call and pause again; clearing it
// afterwards would lose that new pause.
void Exchange::ResumeReceiving() {
  // curl hands the paused piece over from inside curl_easy_pause.
  state_.receivePaused = false;
  curl_easy_pause(easy_, CURLPAUSE_CONT);
}

// Hands out kept bytes first, then lends the rest of the buffer to TakeBody: with 1000 bytes kept
// and a size of 4096, target starts at buffer + 1000 with a room of 3096.
DWORD Exchange::Read(char* buffer, std::size_t size, std::size_t& got) {
  if (!state_.replyComplete) return OutOfOrder("reading the body before the reply");
  got = std::min(size, state_.kept.size() - state_.keptOffset);
  std::memcpy(buffer, state_.kept.data() + state_.keptOffset, got);
  state_.keptOffset += got;
  state_.target = buffer + got;
  state_.room = size - got;
  while (state_.phase == ExchangePhase::Running && state_.room > 0 && state_.keptOffset == state_.kept.size() &&
         !Cancelled()) {
    if (state_.receivePaused) {
      ResumeReceiving();
      continue;
    }
    Perform();
    if (state_.room > 0) WaitForWork();
  }
  got = size - state_.room;
  // The buffer belongs to the caller, so no later callback may still write to it.
  state_.target = nullptr;
  state_.room = 0;
  // Bytes already delivered win over an error, which the next call then reports. Success with got
  // at 0, for a size above 0, means the end of the body.
  if (got > 0 || state_.keptOffset < state_.kept.size()) return ERROR_SUCCESS;
  if (state_.cancelled) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (state_.phase == ExchangePhase::Ended && state_.result != CURLE_OK) return ErrorForTransfer(state_.result, easy_);
  return ERROR_SUCCESS;
}

// Reports how many bytes are ready without consuming them; Read fetches them. With none ready,
// success means the end of the body and ERROR_IO_PENDING means that the transfer still runs.
DWORD Exchange::AwaitBody(std::size_t& available) {
  available = 0;
  if (!state_.replyComplete) return OutOfOrder("reading the body before the reply");
  using Clock = std::chrono::steady_clock;
  // The clock is read only once a wait is needed: most calls find bytes kept.
  std::optional<Clock::time_point> deadline;
  state_.target = nullptr;
  state_.room = 0;
  while (state_.phase == ExchangePhase::Running && state_.keptOffset == state_.kept.size() && !Cancelled()) {
    if (state_.receivePaused) {
      ResumeReceiving();  // the paused piece comes into state_.kept
      continue;
    }
    Perform();
    if (state_.keptOffset < state_.kept.size() || state_.phase == ExchangePhase::Ended) break;
    if (!deadline) deadline = Clock::now() + std::chrono::milliseconds(kWakeMilliseconds);
    // All rounds share one deadline: if a poll wakes after 100 ms without body bytes, about 150 of
    // the 250 ms are left for the next.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left <= 0) break;
    WaitForWork(static_cast<int>(left));
  }
  available = state_.kept.size() - state_.keptOffset;
  if (available > 0) return ERROR_SUCCESS;
  if (state_.cancelled) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (state_.phase == ExchangePhase::Ended)
    return state_.result == CURLE_OK ? ERROR_SUCCESS : ErrorForTransfer(state_.result, easy_);
  return state_.phase != ExchangePhase::Idle ? ERROR_IO_PENDING : ERROR_SUCCESS;
}

// Sending a streamed body.

std::size_t Exchange::OnSend(char* buffer, std::size_t size, std::size_t count, void* self) {
  return static_cast<Exchange*>(self)->GiveBody(buffer, size * count);
}

// Returning 0 tells libcurl that the body is over, so an empty stage does that only once all
// declared bytes are handed out. With 4 of 10 handed out it pauses instead.
std::size_t Exchange::GiveBody(char* buffer, std::size_t size) {
  state_.bodyWanted = true;
  const std::size_t available = state_.staged.size() - state_.stagedOffset;
  if (available == 0) {
    if (state_.handed == state_.declared) return 0;
    state_.sendPaused = true;
    return CURL_READFUNC_PAUSE;
  }
  const std::size_t given = std::min(available, size);
  std::memcpy(buffer, state_.staged.data() + state_.stagedOffset, given);
  state_.stagedOffset += given;
  state_.handed += given;
  return given;
}

void Exchange::ResumeSending() {
  state_.sendPaused = false;
  curl_easy_pause(easy_, CURLPAUSE_CONT);
}

DWORD Exchange::AwaitBodyWanted() {
  if (state_.phase == ExchangePhase::Idle) return OutOfOrder("waiting to send the body");
  // A server may answer before the body is asked for, so a complete reply ends the wait as well.
  DriveUntil([this] { return state_.bodyWanted || state_.replyComplete; });
  return state_.bodyWanted || state_.replyComplete ? ERROR_SUCCESS : EndError();
}

// Drives the transfer until libcurl has taken every staged byte. Only then is the stage emptied,
// which keeps its memory for the next bytes.
DWORD Exchange::Flush() {
  while (state_.phase == ExchangePhase::Running && state_.stagedOffset < state_.staged.size() && !Cancelled()) {
    if (state_.sendPaused) ResumeSending();
    Perform();
    if (state_.stagedOffset < state_.staged.size()) WaitForWork();
  }
  if (state_.stagedOffset < state_.staged.size()) return EndError();
  state_.staged.clear();
  state_.stagedOffset = 0;
  return ERROR_SUCCESS;
}

DWORD Exchange::Write(const char* data, std::size_t size) {
  if (state_.phase == ExchangePhase::Idle) return OutOfOrder("writing the body");
  // Subtracting avoids an overflow, since accepted never exceeds declared. With 8 of 10 bytes
  // accepted, 2 more pass and 3 are refused as a whole.
  if (size > state_.declared - state_.accepted) return ERROR_INVALID_PARAMETER;
  if (state_.phase == ExchangePhase::Ended) return EndError();
  state_.accepted += size;
  while (size > 0) {
    // The stage is never full here, so each round takes at least one byte. With 262000 of 262144
    // bytes staged, a write of 500 takes 144, flushes, and stages the other 356.
    const std::size_t taken = std::min(size, kStageSize - state_.staged.size());
    state_.staged.insert(state_.staged.end(), data, data + taken);
    data += taken;
    size -= taken;
    if (state_.staged.size() == kStageSize)
      if (const DWORD error = Flush(); error != ERROR_SUCCESS) return error;
  }
  return ERROR_SUCCESS;
}

DWORD Exchange::EndBody() {
  if (state_.phase == ExchangePhase::Idle) return OutOfOrder("ending the body");
  // A body shorter than its declared length cannot be completed, so the transfer is given up
  // rather than left waiting for bytes.
  if (state_.accepted < state_.declared) {
    NoteFailure("the body ended before all its declared bytes were written");
    Abandon();
    return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  }
  if (const DWORD error = Flush(); error != ERROR_SUCCESS) return error;
  if (state_.sendPaused) ResumeSending();  // curl learns that the body is complete
  return ERROR_SUCCESS;
}

}  // namespace zyvo::internet
