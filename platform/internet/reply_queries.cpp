// HttpQueryInfo: the reply's status code and Content-Length, as text or number.
#include <charconv>
#include <string>

#include "internet/handle_table.h"
#include "internet/http_request.h"
#include "internet/last_error.h"
#include "internet/query_answer.h"

namespace {

using namespace zyvo::internet;

// The text of the queried field, or the error.
DWORD FieldText(const Reply& reply, DWORD level, std::string& text) {
  switch (level) {
    case HTTP_QUERY_STATUS_CODE: text = std::to_string(reply.status); return ERROR_SUCCESS;
    case HTTP_QUERY_CONTENT_LENGTH:
      if (const std::string* value = reply.Header("Content-Length")) {
        text = *value;
        return ERROR_SUCCESS;
      }
      return ERROR_HTTP_HEADER_NOT_FOUND;
    default: return ERROR_INVALID_PARAMETER;
  }
}

// Accepts the text only when all of it is a decimal number that fits a DWORD: "1024" passes, while
// "12 ", "-1" and "4294967296" fail. A larger Content-Length can still be queried as text.
BOOL PutNumber(const std::string& text, LPVOID buffer, LPDWORD bufferLength) {
  DWORD number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first non-digit without an error, so end must also be checked to
  // reject trailing characters.
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST);
  return PutDword(number, buffer, bufferLength);
}

}  // namespace

ZYVO_API BOOL HttpQueryInfo(HINTERNET handle, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index) {
  auto request = LookUpHandle<HttpRequest>(handle);
  if (!request) return FALSE;
  // Only index 0 is accepted, so there is no stepping through repeated headers.
  if (!bufferLength || (index && *index != 0)) return Fail(ERROR_INVALID_PARAMETER);
  const Reply* reply = request->reply();
  if (!reply) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  std::string text;
  // The number flag is masked off to leave the field; it only decides below how the text is handed
  // out.
  if (const DWORD error = FieldText(*reply, infoLevel & ~HTTP_QUERY_FLAG_NUMBER, text); error != ERROR_SUCCESS)
    return Fail(error);
  return infoLevel & HTTP_QUERY_FLAG_NUMBER ? PutNumber(text, buffer, bufferLength)
                                            : PutText(text, buffer, bufferLength);
}
