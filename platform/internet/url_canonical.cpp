/*
 * Rebuilds a URL in canonical form from the parts SplitUrl finds. CanonicalizeUrl lowercases
 * scheme and host, resolves dot segments in the path and escapes the text; InternetCanonicalizeUrl
 * wraps it with the caller's buffer and length. Dot segments are resolved before EscapeUrlText
 * runs on the path. EscapeUrlText also serves on its own for the object names of requests.
 */
#include "internet/url_canonical.h"

#include <cstring>
#include <vector>

#include "internet/last_error.h"
#include "internet/url_parts.h"
#include "runtime/utf.h"

namespace zyvo::internet {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool NeedsEscape(unsigned char c) {
  // The range test also catches 0, which strchr would otherwise find as the string's terminator.
  // Bytes from 0x80 up are the UTF-8 units of non-ASCII characters.
  return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// RFC 3986 dot-segment removal for a path that starts with "/".
std::u16string RemoveDotSegments(std::u16string_view path) {
  // "/a/b/../c" keeps a and c and gives "/a/c"; a ".." with nothing left to drop is ignored.
  std::vector<std::u16string_view> kept;
  // A final "." or ".." names a folder, so "/a/b/.." becomes "/a/" and not "/a".
  bool endsInFolder = false;
  std::size_t start = 1;
  for (;;) {
    const std::size_t slash = path.find(u'/', start);
    const bool last = slash == std::u16string_view::npos;
    const std::u16string_view segment = path.substr(start, last ? std::u16string_view::npos : slash - start);
    if (segment == u"..") {
      if (!kept.empty()) kept.pop_back();
      endsInFolder = last;
    } else if (segment == u".") {
      endsInFolder = last;
    } else {
      // Empty segments are kept, so "/a//b" stays as it is and "/a/" keeps its final slash.
      kept.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }
  std::u16string result;
  for (std::u16string_view segment : kept) {
    result += u'/';
    result += segment;
  }
  if (endsInFolder || result.empty()) result += u'/';
  return result;
}

// Web paths get "/" for "\" and are never empty; a path without a leading "/", as in "mailto:x",
// is returned unchanged.
std::u16string CanonicalPath(const UrlParts& parts) {
  const bool web = parts.kind != INTERNET_SCHEME_UNKNOWN;
  std::u16string path(parts.path);
  if (web) {
    for (char16_t& c : path)
      if (c == u'\\') c = u'/';
    if (path.empty()) path.push_back(u'/');
  }
  return path.starts_with(u'/') ? RemoveDotSegments(path) : path;
}

}  // namespace

std::string EscapeUrlText(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string bytes = Utf16ToUtf8(text);
  std::string escaped;
  escaped.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // "%41" stays, while "100%" becomes "100%25", since two hex digits must follow.
    const bool keptEscape = c == '%' && i + 2 < bytes.size() && IsHex(bytes[i + 1]) && IsHex(bytes[i + 2]);
    if (NeedsEscape(c) || (c == '%' && !keptEscape)) {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

DWORD CanonicalizeUrl(std::u16string_view url, std::string& canonical) {
  UrlParts parts;
  if (const DWORD error = SplitUrl(url, parts); error != ERROR_SUCCESS) return error;
  canonical = Lower(Utf16ToUtf8(parts.scheme)) + ":";
  if (parts.hasAuthority) {
    canonical += "//";
    if (parts.hasUserInfo) {
      canonical += EscapeUrlText(parts.userName);
      // The flag keeps the colon of "u:@h", where the password is empty but present.
      if (parts.hasPassword) canonical += ":" + EscapeUrlText(parts.password);
      canonical += "@";
    }
    const std::string host = Lower(EscapeUrlText(parts.host));
    canonical += parts.bracketedHost ? "[" + host + "]" : host;
    if (!parts.port.empty()) canonical += ":" + Utf16ToUtf8(parts.port);
  }
  canonical += EscapeUrlText(CanonicalPath(parts));
  canonical += EscapeUrlText(parts.query);
  canonical += EscapeUrlText(parts.fragment);
  return ERROR_SUCCESS;
}

}  // namespace zyvo::internet

using zyvo::internet::Fail;

ZYVO_API BOOL InternetCanonicalizeUrl(LPCWSTR url, LPWSTR buffer, LPDWORD length, DWORD flags) {
  if (!url || !length || (!buffer && *length != 0) || flags != 0) return Fail(ERROR_INVALID_PARAMETER);
  std::string canonical;
  if (const DWORD error = zyvo::internet::CanonicalizeUrl(url, canonical); error != ERROR_SUCCESS)
    return Fail(error);
  const std::u16string text = zyvo::Utf8ToUtf16(canonical);
  // Length counts UTF-16 units: the size asked for includes the null, the size reported on success
  // does not.
  if (!buffer || text.size() + 1 > *length) {
    *length = static_cast<DWORD>(text.size() + 1);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  *length = static_cast<DWORD>(text.size());
  return TRUE;
}
