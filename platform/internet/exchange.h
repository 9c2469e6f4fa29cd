// One HTTP exchange over libcurl, driven step by step so that its body is
// pulled by the reader and pushed by the writer in bounded pieces. Every wait
// wakes at least every kWakeMilliseconds to look at the process's cancel flag
// (cancel_waits.h).
//
// The exchange owns a curl easy handle and a multi handle of its own; it runs
// only inside its member functions (no thread of its own), and each of them
// returns once what it waits for has happened or the transfer has ended.
// Received body bytes go straight into the reader's buffer; of a piece that
// does not fit, or that comes while nobody reads, the rest (at most one piece
// of 64 KiB) is kept for the next read, and while it is kept the transfer is
// paused. Body bytes to send are
// staged and handed to curl 64 KiB at a time.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internet/cancel_waits.h"
#include "internet/header_lines.h"
#include "zyvo/internet.h"

namespace zyvo::internet {

// libcurl's process-wide set-up, made once before the first transfer.
void InitializeTransport();

struct ProxyCredentials {
  std::string userName;
  std::string password;
};

struct ExchangeSetup {
  enum class Body { None, Fixed, Streamed };
  std::string url;  // absolute and escaped
  std::string method;
  bool http10 = false;
  Body body = Body::None;
  std::string fixedBody;
  std::uint64_t streamedLength = 0;
  std::vector<HeaderLine> headers;  // sent as they are, after User-Agent and Host
  std::string agent;                // empty: no User-Agent
  std::string proxy;                // empty: direct
  const ProxyCredentials* proxyCredentials = nullptr;  // offered to the proxy (Basic)
  DWORD connectTimeoutMs = 0;
  DWORD stallTimeoutMs = 0;  // a transfer that moves nothing this long fails
};

struct Reply {
  int status = 0;
  std::string statusLine;  // "HTTP/1.1 200 OK"
  std::vector<HeaderLine> headers;
  const std::string* Header(std::string_view name) const;  // the first of that name, or null
};

// Where an exchange stands: Idle before Start and after Abandon (a cancelled
// wait abandons it too), Running while curl works on it, Ended once curl has
// reported the transfer done (the body complete, or the failure that ended
// it).
enum class ExchangePhase { Idle, Running, Ended };
// "idle", "running", "ended", for descriptions of failures.
const char* PhaseName(ExchangePhase phase);

class Exchange {
 public:
  Exchange();
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Starts an exchange, abandoning the one before. The functions below return
  // ERROR_SUCCESS or the error that ended the exchange (see Description).
  DWORD Start(const ExchangeSetup& setup);
  // Streamed bodies: waits until the server is connected and takes body
  // bytes (or has replied already). Write stages; EndBody sends what is
  // staged. Write past the declared length: ERROR_INVALID_PARAMETER.
  DWORD AwaitBodyWanted();
  DWORD Write(const char* data, std::size_t size);
  DWORD EndBody();
  // Waits until the final reply's status and headers have arrived. A proxy
  // that refused a tunnel with 407 counts as a reply 407 with an empty body.
  DWORD AwaitReply();
  const Reply& reply() const { return state_.reply; }
  // Fills the buffer from the body until it is full or the body has ended;
  // `got` 0 means the end. A body that broke off fails once its bytes that
  // arrived are read.
  DWORD Read(char* buffer, std::size_t size, std::size_t& got);
  // Waits at most kWakeMilliseconds for body bytes: `available` is what a
  // Read hands over at once (0 with ERROR_SUCCESS: the body has ended);
  // ERROR_IO_PENDING when none came in that time.
  DWORD AwaitBody(std::size_t& available);
  // Ends the exchange at once; its connection is closed if it was in use.
  void Abandon();
  // The transport's words for the last failure.
  std::string Description() const { return state_.errorText; }

 private:
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnSend(char* buffer, std::size_t size, std::size_t count, void* self);
  void TakeHeaderLine(std::string_view line);
  std::size_t TakeBody(const char* data, std::size_t size);
  std::size_t GiveBody(char* buffer, std::size_t size);

  DWORD Configure(const ExchangeSetup& setup);
  // Lets curl do what it can now and notes the end of the transfer.
  void Perform();
  // Waits (at most kWakeMilliseconds) until the sockets or curl's timers
  // want work, then runs the thread's wait work (internet/wait_hook.h).
  // Never while a direction is paused: curl does not watch it then.
  void WaitForWork(int milliseconds = kWakeMilliseconds);
  // Looks at the process's cancel flag: once it is set the exchange is
  // abandoned, and every function returns ERROR_INTERNET_OPERATION_CANCELLED.
  bool Cancelled();
  template <typename Ready>
  void DriveUntil(Ready ready);
  void ResumeReceiving();
  void ResumeSending();
  DWORD Flush();
  DWORD EndError();
  void NoteFailure(std::string text);

  // Refuses a call made while the exchange is not running.
  DWORD OutOfOrder(const char* call);

  // Everything one exchange changes, made afresh by Start. The buffers keep
  // their room from one exchange to the next.
  struct State {
    ExchangePhase phase = ExchangePhase::Idle;  // Running and Ended: the easy handle is in the multi handle
    bool cancelled = false;
    CURLcode result = CURLE_OK;
    std::string errorText;

    Reply reply;
    bool replyComplete = false;

    char* target = nullptr;  // where received body bytes go now
    std::size_t room = 0;
    std::vector<char> kept;  // the rest of a piece that did not fit
    std::size_t keptOffset = 0;
    bool receivePaused = false;

    std::vector<char> staged;
    std::size_t stagedOffset = 0;
    std::uint64_t declared = 0;
    std::uint64_t accepted = 0;  // bytes taken by Write
    std::uint64_t handed = 0;    // bytes handed to curl
    bool sendPaused = false;
    bool bodyWanted = false;
  };

  CURLM* multi_;
  CURL* easy_;
  curl_slist* headerList_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};  // curl writes here (CURLOPT_ERRORBUFFER)
  State state_;
};

}  // namespace zyvo::internet
