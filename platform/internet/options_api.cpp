// InternetSetOption and InternetQueryOption: timeouts on any handle, proxy
// credentials on requests.
#include <cstring>
#include <string>

#include "internet/handle_table.h"
#include "internet/http_request.h"
#include "internet/last_error.h"
#include "internet/query_answer.h"
#include "runtime/utf.h"

namespace {

using namespace zyvo::internet;

// Maps a timeout option to its field, so setting and querying share one mapping; null means the
// option is not a timeout.
DWORD* TimeoutField(Timeouts& timeouts, DWORD option) {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return &timeouts.connectMs;
    case INTERNET_OPTION_SEND_TIMEOUT: return &timeouts.sendMs;
    case INTERNET_OPTION_RECEIVE_TIMEOUT: return &timeouts.receiveMs;
    default: return nullptr;
  }
}

bool IsCredentialOption(DWORD option) {
  return option == INTERNET_OPTION_PROXY_USERNAME || option == INTERNET_OPTION_PROXY_PASSWORD;
}

// Length counts UTF-16 units, unlike the byte sizes QueryCredential reports through PutText; 0
// means the text runs to its null. "user" can be passed with 4 or 0.
BOOL SetCredential(InternetObject& object, DWORD option, LPVOID buffer, DWORD length) {
  // The kind check must come before the downcast below, which does no checking of its own.
  if (object.kind != HttpRequest::kKind) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (!buffer) return Fail(ERROR_INVALID_PARAMETER);
  const auto* text = static_cast<const char16_t*>(buffer);
  const std::u16string_view value(text, length != 0 ? length : zyvo::Utf16Length(text));
  // A counted length must leave out the terminating null: 5 for "user" takes the null into the
  // value and fails here.
  if (value.find(u'\0') != value.npos) return Fail(ERROR_INVALID_PARAMETER);
  auto& request = static_cast<HttpRequest&>(object);
  if (option == INTERNET_OPTION_PROXY_USERNAME)
    request.SetProxyUserName(zyvo::Utf16ToUtf8(value));
  else
    request.SetProxyPassword(zyvo::Utf16ToUtf8(value));
  return TRUE;
}

BOOL QueryCredential(const InternetObject& object, DWORD option, LPVOID buffer, LPDWORD length) {
  if (object.kind != HttpRequest::kKind) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const ProxyCredentials& credentials = static_cast<const HttpRequest&>(object).OwnCredentials();
  return PutText(option == INTERNET_OPTION_PROXY_USERNAME ? credentials.userName : credentials.password, buffer,
                 length);
}

}  // namespace

// Credential options are handled first, since TimeoutField knows only timeouts. A timeout of 0 is
// stored as Timeouts::kDefaultMs, so a later query returns that default and not 0.
ZYVO_API BOOL InternetSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  auto object = LookUpObject(handle);
  if (!object) return FALSE;
  if (IsCredentialOption(option)) return SetCredential(*object, option, buffer, bufferLength);
  DWORD* timeout = TimeoutField(object->timeouts, option);
  if (!timeout) return Fail(ERROR_INTERNET_INVALID_OPTION);
  if (!buffer) return Fail(ERROR_INVALID_PARAMETER);
  if (bufferLength != sizeof(DWORD)) return Fail(ERROR_INTERNET_BAD_OPTION_LENGTH);
  DWORD value;
  // Copied with memcpy, as the caller's pointer need not be aligned for a DWORD.
  std::memcpy(&value, buffer, sizeof value);
  *timeout = value != 0 ? value : Timeouts::kDefaultMs;
  return TRUE;
}

ZYVO_API BOOL InternetQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength) {
  auto object = LookUpObject(handle);
  if (!object) return FALSE;
  // PutText and PutDword read *bufferLength without a null check, so it is checked here for both
  // branches.
  if (!bufferLength) return Fail(ERROR_INVALID_PARAMETER);
  if (IsCredentialOption(option)) return QueryCredential(*object, option, buffer, bufferLength);
  const DWORD* timeout = TimeoutField(object->timeouts, option);
  if (!timeout) return Fail(ERROR_INTERNET_INVALID_OPTION);
  return PutDword(*timeout, buffer, bufferLength);
}
