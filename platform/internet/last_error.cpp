/*
 * Keeps the last error and the last response information in thread-local variables, so one
 * thread's failures never show in another's. Callers that fail store a code through Fail or
 * FailHandle and return the result; nothing here clears the code on success. RecordResponseInfo
 * stores what InternetGetLastResponseInfo copies out later on the same thread.
 */
#include "internet/last_error.h"

#include <cstring>

#include "runtime/utf.h"

namespace zyvo::internet {
namespace {

struct ResponseInfo {
  DWORD error = 0;
  std::u16string text;
};

thread_local DWORD lastError = ERROR_SUCCESS;
thread_local ResponseInfo lastResponse;

}  // namespace

BOOL Fail(DWORD error) {
  lastError = error;
  return FALSE;
}

HINTERNET FailHandle(DWORD error) {
  lastError = error;
  return nullptr;
}

void RecordResponseInfo(DWORD error, const std::string& text) {
  lastResponse.error = error;
  lastResponse.text = Utf8ToUtf16(text);
}

}  // namespace zyvo::internet

using zyvo::internet::Fail;

ZYVO_API DWORD GetLastError() { return zyvo::internet::lastError; }

ZYVO_API void SetLastError(DWORD error) { zyvo::internet::lastError = error; }

ZYVO_API BOOL InternetGetLastResponseInfo(LPDWORD error, LPWSTR buffer, LPDWORD length) {
  // A null buffer is accepted only with length 0, which asks for the size.
  if (!error || !length || (!buffer && *length != 0)) return Fail(ERROR_INVALID_PARAMETER);
  const auto& info = zyvo::internet::lastResponse;
  *error = info.error;
  // Lengths count UTF-16 units: for "abc" needed is 4 with the null, and a successful call reports
  // 3.
  const DWORD needed = static_cast<DWORD>(info.text.size()) + 1;
  if (!buffer || *length < needed) {
    *length = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, info.text.c_str(), needed * sizeof(char16_t));
  *length = needed - 1;
  return TRUE;
}
