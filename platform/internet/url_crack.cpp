// InternetCrackUrl: the parts of a URL into the caller's buffers or as
// pointers into the URL itself.
#include <algorithm>

#include "internet/last_error.h"
#include "internet/url_parts.h"
#include "runtime/utf.h"

namespace {

using zyvo::internet::Fail;

// One part as its length field asks: not at all, as a pointer into the URL,
// or copied into the caller's buffer. False when the buffer is too small.
bool PutPart(std::u16string_view part, LPWSTR& pointer, DWORD& length) {
  if (length == 0) return true;
  if (!pointer) {
    pointer = part.empty() ? nullptr : const_cast<LPWSTR>(part.data());
    length = static_cast<DWORD>(part.size());
    return true;
  }
  if (part.size() + 1 > length) {
    length = static_cast<DWORD>(part.size() + 1);
    return false;
  }
  std::copy(part.begin(), part.end(), pointer);
  pointer[part.size()] = u'\0';
  length = static_cast<DWORD>(part.size());
  return true;
}

}  // namespace

ZYVO_API BOOL InternetCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components) {
  if (!url || !components || flags != 0 || components->dwStructSize != sizeof(URL_COMPONENTS))
    return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string_view text(url, urlLength != 0 ? urlLength : zyvo::Utf16Length(url));
  zyvo::internet::UrlParts parts;
  if (const DWORD error = zyvo::internet::SplitUrl(text, parts); error != ERROR_SUCCESS) return Fail(error);

  URL_COMPONENTS& c = *components;
  const bool extraWanted = c.dwExtraInfoLength != 0;
  const std::size_t extraLength = parts.query.size() + parts.fragment.size();
  const std::u16string_view extra(parts.path.data() + parts.path.size(), extraLength);
  const std::u16string_view path(parts.path.data(), parts.path.size() + (extraWanted ? 0 : extraLength));

  c.nScheme = parts.kind;
  c.nPort = parts.portNumber;
  const bool fits = PutPart(parts.scheme, c.lpszScheme, c.dwSchemeLength) &&
                    PutPart(parts.host, c.lpszHostName, c.dwHostNameLength) &&
                    PutPart(parts.userName, c.lpszUserName, c.dwUserNameLength) &&
                    PutPart(parts.password, c.lpszPassword, c.dwPasswordLength) &&
                    PutPart(path, c.lpszUrlPath, c.dwUrlPathLength) &&
                    PutPart(extra, c.lpszExtraInfo, c.dwExtraInfoLength);
  return fits ? TRUE : Fail(ERROR_INSUFFICIENT_BUFFER);
}
