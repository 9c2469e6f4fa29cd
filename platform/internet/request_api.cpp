// Adding headers, sending (whole or streamed) and reading the reply's body.
#include <optional>
#include <string>

#include "internet/handle_table.h"
#include "internet/header_lines.h"
#include "internet/http_request.h"
#include "internet/last_error.h"

namespace {

using namespace zyvo::internet;

// Turns an error code from HttpRequest into the API's result; on success the thread's last error
// keeps its earlier value.
BOOL Outcome(DWORD error) { return error == ERROR_SUCCESS ? TRUE : Fail(error); }

}  // namespace

ZYVO_API BOOL HttpAddRequestHeaders(HINTERNET handle, LPCWSTR headers, DWORD headersLength, DWORD modifiers) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  std::vector<HeaderLine> lines;
  // The whole block is parsed before the request is touched, so a malformed one adds no headers at
  // all. Modifiers must be exactly HTTP_ADDREQ_FLAG_ADD; combinations with other flags are
  // refused.
  if (!headers || modifiers != HTTP_ADDREQ_FLAG_ADD || !ParseHeaderBlock(headers, headersLength, lines))
    return Fail(ERROR_INVALID_PARAMETER);
  request->AddHeaders(lines);
  return TRUE;
}

ZYVO_API BOOL HttpSendRequest(HINTERNET handle, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                              DWORD optionalLength) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  std::vector<HeaderLine> extra;
  // Null headers are left to ParseHeaderBlock here, whereas HttpAddRequestHeaders refuses them
  // itself.
  if ((!optional && optionalLength != 0) || !ParseHeaderBlock(headers, headersLength, extra))
    return Fail(ERROR_INVALID_PARAMETER);
  std::optional<std::string> body;
  // A non-null pointer with length 0 gives an empty body, which stays distinct from no body. The
  // bytes are copied as they are, with embedded nulls kept.
  if (optional) body.emplace(static_cast<const char*>(optional), optionalLength);
  return Outcome(request->Send(extra, std::move(body)));
}

// Starts a streamed send: dwBufferTotal is passed as the total and lpvBuffer as the first piece;
// InternetWriteFile then supplies further pieces and HttpEndRequest finishes. Chained buffers and
// an output structure are refused.
ZYVO_API BOOL HttpSendRequestEx(HINTERNET handle, INTERNET_BUFFERS* buffersIn, INTERNET_BUFFERS* buffersOut,
                                DWORD flags, DWORD_PTR context) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  std::vector<HeaderLine> extra;
  if (!buffersIn || buffersIn->dwStructSize != sizeof(INTERNET_BUFFERS) || buffersIn->Next || buffersOut ||
      flags != 0 || (!buffersIn->lpvBuffer && buffersIn->dwBufferLength != 0) ||
      !ParseHeaderBlock(buffersIn->lpcszHeader, buffersIn->dwHeadersLength, extra))
    return Fail(ERROR_INVALID_PARAMETER);
  return Outcome(request->StartStreamed(extra, buffersIn->dwBufferTotal,
                                        static_cast<const char*>(buffersIn->lpvBuffer), buffersIn->dwBufferLength));
}

ZYVO_API BOOL InternetWriteFile(HINTERNET handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  if (!bytesWritten || (!buffer && bytesToWrite != 0)) return Fail(ERROR_INVALID_PARAMETER);
  *bytesWritten = 0;
  // Write returns only an error code, so the count is all or nothing: bytesToWrite on success,
  // otherwise the 0 set above.
  const DWORD error = request->Write(static_cast<const char*>(buffer), bytesToWrite);
  if (error == ERROR_SUCCESS) *bytesWritten = bytesToWrite;
  return Outcome(error);
}

ZYVO_API BOOL HttpEndRequest(HINTERNET handle, INTERNET_BUFFERS* buffersOut, DWORD flags, DWORD_PTR context) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  if (buffersOut || flags != 0) return Fail(ERROR_INVALID_PARAMETER);
  return Outcome(request->EndStreamed());
}

ZYVO_API BOOL InternetReadFile(HINTERNET handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  if (!bytesRead || (!buffer && bytesToRead != 0)) return Fail(ERROR_INVALID_PARAMETER);
  std::size_t got = 0;
  // The count starts at 0 and is stored even when Read fails, so *bytesRead is defined after a
  // failed read too.
  const DWORD error = request->Read(static_cast<char*>(buffer), bytesToRead, got);
  *bytesRead = static_cast<DWORD>(got);
  return Outcome(error);
}

ZYVO_API BOOL InternetQueryDataAvailable(HINTERNET handle, LPDWORD bytesAvailable, DWORD flags, DWORD_PTR context) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  if (!bytesAvailable || flags != 0 || context != 0) return Fail(ERROR_INVALID_PARAMETER);
  std::size_t available = 0;
  // As in InternetReadFile, the count is stored before the error is looked at.
  const DWORD error = request->AwaitBody(available);
  *bytesAvailable = static_cast<DWORD>(available);
  return Outcome(error);
}
