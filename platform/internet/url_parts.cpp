/*
 * Splits a URL into views of the caller's text, which must outlive them; nothing is copied or
 * unescaped. SplitUrl finds the scheme, cuts off the authority and hands its host and port to
 * SplitHostPort, then takes fragment, query and path from what is left. The checks for a missing
 * host and a bad port number come last, so on an error the parts may be partly filled.
 */
#include "internet/url_parts.h"

namespace zyvo::internet {
namespace {

bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Ignores the case of ASCII letters in text only; lower must already be lowercase.
bool SameLetters(std::u16string_view text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] + 32) : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

INTERNET_SCHEME KindOf(std::u16string_view scheme) {
  if (SameLetters(scheme, u"http")) return INTERNET_SCHEME_HTTP;
  if (SameLetters(scheme, u"https")) return INTERNET_SCHEME_HTTPS;
  return INTERNET_SCHEME_UNKNOWN;
}

INTERNET_PORT DefaultPort(INTERNET_SCHEME kind) {
  switch (kind) {
    case INTERNET_SCHEME_HTTP: return INTERNET_DEFAULT_HTTP_PORT;
    case INTERNET_SCHEME_HTTPS: return INTERNET_DEFAULT_HTTPS_PORT;
    default: return 0;
  }
}

bool ParsePort(std::u16string_view digits, INTERNET_PORT& port) {
  // Five digits at most keep value below 100000, so it cannot overflow before the range check.
  // Port 0 is refused, and port is written only on success.
  if (digits.empty() || digits.size() > 5) return false;
  unsigned value = 0;
  for (char16_t c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - u'0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<INTERNET_PORT>(value);
  return true;
}

// "scheme:" at the start: its length, or 0.
std::size_t SchemeLength(std::u16string_view url) {
  if (url.empty() || !IsAlpha(url[0])) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char16_t c = url[i];
    if (c == u':') return i;
    if (!IsAlpha(c) && !IsDigit(c) && c != u'+' && c != u'-' && c != u'.') return 0;
  }
  return 0;
}

// Host and port of an authority without its user part.
bool SplitHostPort(std::u16string_view hostPort, UrlParts& parts) {
  std::u16string_view rest = hostPort;
  if (!rest.empty() && rest[0] == u'[') {
    const std::size_t close = rest.find(u']');
    if (close == std::u16string_view::npos) return false;
    // "[::1]:8080" gives host "::1" without brackets and port "8080".
    parts.host = rest.substr(1, close - 1);
    parts.bracketedHost = true;
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest[0] != u':') return false;
  } else {
    // With no colon, substr takes the whole text as host and rest becomes empty, so no port is
    // set.
    const std::size_t colon = rest.rfind(u':');
    parts.host = rest.substr(0, colon);
    rest.remove_prefix(colon == std::u16string_view::npos ? rest.size() : colon);
  }
  if (!rest.empty()) parts.port = rest.substr(1);  // after the ':'
  return true;
}

}  // namespace

DWORD SplitUrl(std::u16string_view url, UrlParts& parts) {
  parts = UrlParts{};
  const std::size_t schemeLength = SchemeLength(url);
  if (schemeLength == 0) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  parts.scheme = url.substr(0, schemeLength);
  parts.kind = KindOf(parts.scheme);
  const bool web = parts.kind != INTERNET_SCHEME_UNKNOWN;
  std::u16string_view rest = url.substr(schemeLength + 1);

  if (rest.starts_with(u"//")) {
    parts.hasAuthority = true;
    rest.remove_prefix(2);
    // For http and https a backslash ends the authority too, matching CanonicalPath, which turns
    // it into "/": after "//", "h\a" has host "h" and path "\a".
    const std::size_t end = rest.find_first_of(web ? std::u16string_view(u"/?#\\") : std::u16string_view(u"/?#"));
    std::u16string_view authority = rest.substr(0, end);
    rest.remove_prefix(authority.size());
    // The last "@" ends the user part and the first colon inside it starts the password: "u:p:q@h"
    // gives user "u" and password "p:q".
    const std::size_t at = authority.rfind(u'@');
    if (at != std::u16string_view::npos) {
      std::u16string_view userInfo = authority.substr(0, at);
      authority.remove_prefix(at + 1);
      parts.hasUserInfo = true;
      const std::size_t colon = userInfo.find(u':');
      parts.userName = userInfo.substr(0, colon);
      if (colon != std::u16string_view::npos) {
        parts.hasPassword = true;
        parts.password = userInfo.substr(colon + 1);
      }
    }
    if (!SplitHostPort(authority, parts)) return ERROR_INTERNET_INVALID_URL;
  }

  // The fragment goes first, since a "?" after "#" belongs to it: "/a?x#y?z" gives "/a", "?x" and
  // "#y?z". Query and fragment keep their delimiters and follow the path directly in the URL,
  // which InternetCrackUrl relies on to join them.
  const std::size_t hash = rest.find(u'#');
  if (hash != std::u16string_view::npos) {
    parts.fragment = rest.substr(hash);
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find(u'?');
  if (question != std::u16string_view::npos) {
    parts.query = rest.substr(question);
    rest = rest.substr(0, question);
  }
  parts.path = rest;

  // Other schemes may lack a host, as "mailto:x" does.
  if (web && parts.host.empty()) return ERROR_INTERNET_INVALID_URL;
  // The default stands for a missing or empty port, as in "h:"; ParsePort replaces it only when
  // the digits are valid.
  parts.portNumber = DefaultPort(parts.kind);
  if (!parts.port.empty() && !ParsePort(parts.port, parts.portNumber)) return ERROR_INTERNET_INVALID_URL;
  return ERROR_SUCCESS;
}

}  // namespace zyvo::internet
