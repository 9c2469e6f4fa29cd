// The message texts of the error codes that the platform's functions set.
#include <cstring>

#include "internet/last_error.h"

namespace {

// Pairs a code with a string literal. Literals live as long as the program, so a pointer taken
// from the table stays valid and nobody frees it.
struct ErrorText {
  DWORD code;
  const char16_t* text;
};

// The order of the entries carries no meaning for distinct codes, but if two entries had the same
// code, TextOf would return the earlier one. Each text ends in "\r\n", which FormatMessage copies
// and counts like the rest, so a new entry needs that ending too.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command.\r\n"},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_MORE_DATA, u"More data is available.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"No more data is available.\r\n"},
    {ERROR_IO_PENDING, u"Overlapped I/O operation is in progress.\r\n"},
    {ERROR_INTERNET_OPERATION_CANCELLED, u"The operation was cancelled.\r\n"},
    {ERROR_INTERNET_TIMEOUT, u"The operation timed out.\r\n"},
    {ERROR_INTERNET_INTERNAL_ERROR, u"An internal error occurred.\r\n"},
    {ERROR_INTERNET_INVALID_URL, u"The URL is invalid.\r\n"},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME, u"The URL does not use a recognized protocol.\r\n"},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, u"The server name or address could not be resolved.\r\n"},
    {ERROR_INTERNET_INVALID_OPTION, u"The option is invalid.\r\n"},
    {ERROR_INTERNET_BAD_OPTION_LENGTH, u"The length of the option is incorrect for the option type.\r\n"},
    {ERROR_INTERNET_INCORRECT_HANDLE_TYPE, u"The type of handle supplied is incorrect for this operation.\r\n"},
    {ERROR_INTERNET_INCORRECT_HANDLE_STATE,
     u"The requested operation cannot be carried out because the handle supplied is not in the correct "
     u"state.\r\n"},
    {ERROR_INTERNET_CANNOT_CONNECT, u"A connection with the server could not be established.\r\n"},
    {ERROR_INTERNET_CONNECTION_ABORTED, u"The connection with the server was terminated abnormally.\r\n"},
    {ERROR_INTERNET_CONNECTION_RESET, u"The connection with the server was reset.\r\n"},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, u"The certificate date is invalid or has expired.\r\n"},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID, u"The host name in the certificate is invalid or does not match.\r\n"},
    {ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR,
     u"The application is moving from a non-SSL to an SSL connection because of a redirect.\r\n"},
    {ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR,
     u"The application is moving from an SSL to a non-SSL connection because of a redirect.\r\n"},
    {ERROR_INTERNET_INVALID_CA, u"The certificate authority is invalid or incorrect.\r\n"},
    {ERROR_HTTP_HEADER_NOT_FOUND, u"The requested header could not be located.\r\n"},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, u"The server response could not be parsed.\r\n"},
    {ERROR_HTTP_INVALID_QUERY_REQUEST, u"The request made to HttpQueryInfo is invalid.\r\n"},
    {ERROR_HTTP_REDIRECT_FAILED,
     u"The redirection failed because either the scheme changed or all attempts made to redirect "
     u"failed.\r\n"},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, u"An error occurred in the secure channel support.\r\n"},
    {ERROR_INTERNET_SEC_INVALID_CERT, u"The SSL certificate is invalid.\r\n"},
};

// A null result means that the table has no entry for the code. Code ERROR_SUCCESS has a text of
// its own and is found like the others.
const char16_t* TextOf(DWORD code) {
  for (const ErrorText& entry : kErrorTexts)
    if (entry.code == code) return entry.text;
  return nullptr;
}

}  // namespace

using zyvo::internet::Fail;

// Looks the text up with TextOf and copies it into the caller's buffer. The result is the length
// without the terminating null; 0 means failure, with the reason passed to Fail. The arguments
// source, languageId and arguments are not read, so they change nothing in the result.
ZYVO_API DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                             DWORD size, va_list* arguments) {
  // Once the ignore-inserts bit is masked out, the from-system flag must be all that remains. That
  // bit alone leaves 0 and is refused, as is any further bit.
  if ((flags & ~FORMAT_MESSAGE_IGNORE_INSERTS) != FORMAT_MESSAGE_FROM_SYSTEM || !buffer) {
    Fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = TextOf(messageId);
  if (!text) {
    Fail(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // Counts char16_t units, the same unit as size, not bytes.
  const std::size_t length = std::char_traits<char16_t>::length(text);
  // The terminator needs room too. "Access is denied.\r\n" has 19 units, so a size of 20 is enough
  // and 19 is refused; nothing is written to the buffer in that case.
  if (length + 1 > size) {
    Fail(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // memcpy counts bytes: those 19 units and the terminator make 40.
  std::memcpy(buffer, text, (length + 1) * sizeof(char16_t));
  return static_cast<DWORD>(length);
}
