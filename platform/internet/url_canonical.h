// The canonical form of URLs and the escaping of URL text.
#pragma once

#include <string>
#include <string_view>

#include "zyvo/internet.h"

namespace zyvo::internet {

// URL text as UTF-8 with spaces, control characters, non-ASCII bytes and
// " < > \ ^ ` { | } written as %XX; "%XX" stays, a lone "%" becomes "%25".
std::string EscapeUrlText(std::u16string_view text);

// The canonical form (see InternetCanonicalizeUrl), or the URL's split error.
DWORD CanonicalizeUrl(std::u16string_view url, std::string& canonical);

}  // namespace zyvo::internet
