/*
 * Copies a query's result into the caller's buffer as text or as a DWORD, or reports the size it
 * needs; both functions read *bufferLength, so callers must have ruled out a null pointer.
 */
#include "internet/query_answer.h"

#include <cstring>

#include "internet/last_error.h"
#include "runtime/utf.h"

namespace zyvo::internet {

BOOL PutText(const std::string& text, LPVOID buffer, LPDWORD bufferLength) {
  const std::u16string wide = Utf8ToUtf16(text);
  // For "200" this is 8 bytes; after the copy the caller gets 6, without the null.
  const DWORD needed = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
  if (!buffer || *bufferLength < needed) {
    *bufferLength = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, wide.c_str(), needed);
  *bufferLength = needed - sizeof(char16_t);
  return TRUE;
}

BOOL PutDword(DWORD value, LPVOID buffer, LPDWORD bufferLength) {
  if (!buffer || *bufferLength < sizeof(DWORD)) {
    *bufferLength = sizeof(DWORD);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, &value, sizeof value);
  *bufferLength = sizeof(DWORD);
  return TRUE;
}

}  // namespace zyvo::internet
