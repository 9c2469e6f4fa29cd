#include "net/portal_hosts.h"

#include <algorithm>

#include "net/service_uri_list.h"
#include "zyvo/internet.h"

namespace mivora::net {
namespace {

constexpr DWORD kCanonicalUrlLimit = 4096;

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool IsHostCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
}

std::u16string_view Trimmed(std::u16string_view text) {
  constexpr std::u16string_view kWhiteSpace = u" \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::u16string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Four decimal parts separated by dots, or an IPv6 address (it has colons).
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

// The domain whose hosts count as the Base host's: the Base host without its
// first name when at least two names remain, else the Base host itself.
std::u16string_view DomainOf(std::u16string_view baseHost) {
  const std::size_t firstDot = baseHost.find(u'.');
  if (firstDot == std::u16string_view::npos) return baseHost;
  const std::u16string_view rest = baseHost.substr(firstDot + 1);
  return rest.find(u'.') == std::u16string_view::npos ? baseHost : rest;
}

bool EndsWith(std::u16string_view text, std::u16string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

}  // namespace

std::u16string HostOfAddress(std::u16string_view address) {
  const std::u16string text(Trimmed(address));
  std::u16string host;
  // The host as the request would reach it: cracked from the canonical form.
  char16_t canonical[kCanonicalUrlLimit];
  DWORD length = kCanonicalUrlLimit;
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;  // a pointer into canonical
  if (InternetCanonicalizeUrl(text.c_str(), canonical, &length, 0) && InternetCrackUrl(canonical, 0, 0, &parts) &&
      parts.lpszHostName)
    host.assign(parts.lpszHostName, parts.dwHostNameLength);
  else if (!text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return IsHostCharacter(LowerAscii(c)); }))
    host = text;
  std::transform(host.begin(), host.end(), host.begin(), LowerAscii);
  return host;
}

bool IsPortalHost(std::u16string_view host, const std::vector<std::u16string>& serviceAddresses) {
  std::u16string wanted(host);
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), LowerAscii);
  if (wanted.empty()) return false;
  for (const std::u16string& address : serviceAddresses)
    if (HostOfAddress(address) == wanted) return true;
  if (serviceAddresses.empty() || IsIpAddress(wanted)) return false;
  const std::u16string baseHost = HostOfAddress(serviceAddresses.front());
  if (baseHost.empty() || IsIpAddress(baseHost)) return false;
  return EndsWith(wanted, u"." + std::u16string(DomainOf(baseHost)));
}

bool IsPortalAddress(std::u16string_view url) {
  LoadServiceUriList();
  std::vector<std::u16string> addresses(kServiceUriSlotCount);
  for (int slot = 0; slot < kServiceUriSlotCount; ++slot) GetServiceUri(slot, addresses[slot]);
  return IsPortalHost(HostOfAddress(url), addresses);
}

}  // namespace mivora::net
