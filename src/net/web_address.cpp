/*
 * Classifies addresses in two ways: IsWebAddress looks only at the leading characters, while
 * HostOfAddress and IsClearTextAddress have the address canonicalised and cracked first.
 * IsIpAddress and IsLoopbackHost expect a bare host in the form HostOfAddress returns, in lower
 * case and without brackets.
 */
#include "net/web_address.h"

#include <algorithm>

#include "zyvo/internet.h"

namespace mivora::net {
namespace {

constexpr DWORD kCanonicalUrlLimit = 4096;

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool IsHostCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
}

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The address cracked from its canonical form; false when it is no URL.
bool CrackCanonical(std::u16string_view address, char16_t (&canonical)[kCanonicalUrlLimit], URL_COMPONENTS& parts) {
  const std::u16string text(Trimmed(address));
  DWORD length = kCanonicalUrlLimit;
  parts = URL_COMPONENTS{};
  parts.dwStructSize = sizeof parts;
  // With lpszHostName null, a non-zero length asks InternetCrackUrl for a pointer instead of a
  // copy, so parts must not outlive the caller's buffer.
  parts.dwHostNameLength = 1;  // a pointer into canonical
  return InternetCanonicalizeUrl(text.c_str(), canonical, &length, 0) && InternetCrackUrl(canonical, 0, 0, &parts);
}

}  // namespace

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != prefix[i]) return false;
  return true;
}

bool IsWebAddress(std::u16string_view location) {
  const std::u16string_view rest = Trimmed(location);
  return StartsWithIgnoringCase(rest, u"www.") || StartsWithIgnoringCase(rest, u"http:") ||
         StartsWithIgnoringCase(rest, u"https:");
}

std::u16string HostOfAddress(std::u16string_view address) {
  char16_t canonical[kCanonicalUrlLimit];
  URL_COMPONENTS parts;
  std::u16string host;
  const std::u16string_view text = Trimmed(address);
  // When cracking fails, text made up only of host characters is taken whole: "Ping_1.local" gives
  // "ping_1.local", whereas a slash in such text leaves the host empty.
  if (CrackCanonical(address, canonical, parts)) {
    if (parts.lpszHostName) host.assign(parts.lpszHostName, parts.dwHostNameLength);
  } else if (!text.empty() &&
             std::all_of(text.begin(), text.end(), [](char16_t c) { return IsHostCharacter(LowerAscii(c)); })) {
    host = text;
  }
  std::transform(host.begin(), host.end(), host.begin(), LowerAscii);
  return host;
}

bool IsIpAddress(std::u16string_view host) {
  if (host.find(u':') != std::u16string_view::npos) return true;
  int parts = 1;
  std::size_t digits = 0;
  for (const char16_t c : host) {
    if (c == u'.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= u'0' && c <= u'9') {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 4 && digits > 0;
}

bool IsLoopbackHost(std::u16string_view host) {
  // The IsIpAddress test keeps a name such as "127.local" from passing on its first four
  // characters alone.
  return host == u"localhost" || host == u"::1" || (IsIpAddress(host) && host.substr(0, 4) == u"127.");
}

bool IsClearTextAddress(std::u16string_view url) {
  char16_t canonical[kCanonicalUrlLimit];
  URL_COMPONENTS parts;
  // Cracking must succeed before parts is read; an address that cannot be cracked gives false,
  // just as another scheme does.
  return CrackCanonical(url, canonical, parts) && parts.nScheme == INTERNET_SCHEME_HTTP &&
         !IsLoopbackHost(HostOfAddress(url));
}

}  // namespace mivora::net
