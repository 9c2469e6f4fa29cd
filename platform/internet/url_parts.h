// Splitting an absolute URL "scheme://user:password@host:port/path?query#fragment"
// into its parts, for cracking, canonicalisation and the connection check.
#pragma once

#include <string_view>

#include "zyvo/internet.h"

namespace zyvo::internet {

// Views into the URL that was split.
struct UrlParts {
  std::u16string_view scheme;    // without the ':'
  bool hasAuthority = false;     // "//" followed the scheme
  std::u16string_view userName;
  std::u16string_view password;
  bool hasUserInfo = false;      // an '@' ended a user part
  bool hasPassword = false;      // the user part held a ':'
  std::u16string_view host;      // an IPv6 address without its brackets
  bool bracketedHost = false;
  std::u16string_view port;      // the digits as written; empty when none
  std::u16string_view path;
  std::u16string_view query;     // with its '?'; empty when none
  std::u16string_view fragment;  // with its '#'; empty when none
  INTERNET_SCHEME kind = INTERNET_SCHEME_UNKNOWN;
  INTERNET_PORT portNumber = 0;  // the given port or the scheme's default (0 when unknown)
};

// ERROR_SUCCESS, ERROR_INTERNET_UNRECOGNIZED_SCHEME (no "scheme:") or
// ERROR_INTERNET_INVALID_URL (an http or https URL without a host, a port
// that is not a number from 1 to 65535).
DWORD SplitUrl(std::u16string_view url, UrlParts& parts);

}  // namespace zyvo::internet
