// The outside imagery service's token and its map style metadata, reached
// through the portal's imagery adaptor (the BingAdaptor service address).
//
// Process-wide state, empty at load and kept while the library is loaded:
// the imagery token, once the credential protector has given one, and one
// cached answer for each of the styles "Road", "AerialWithLabels" and
// "Aerial" (exact names). A cached answer is reused without looking at its
// expiry; any other style is asked for every time and never cached. The
// state is guarded, so objects on several apartment threads may share it;
// requests themselves run unlocked on the caller's thread.
#pragma once

#include <string>

#include "net/web_context.h"
#include "zyvo/types.h"

namespace mivora::signin {

struct ImageryAnswer {
  std::u16string token;
  std::u16string referer;       // the caller's public address as the adaptor reports it; may be empty
  LONG expiration = 0;          // seconds since 1970-01-01 UTC
  std::u16string imageAddress;  // the tile address template; empty for a bare token
};

// The user agent of metadata requests (the client address request goes as
// the token service's, kSignOnAgent).
inline constexpr char16_t kImageryAddressAgent[] = u"Mivora Bing URI";

// The imagery token (from the credential protector's machine setting on first
// use), the client address as referer and an expiry 1440 seconds from now.
// Fails with the protector's failure: CREDPROT_E_NO_IMAGERY_TOKEN without a
// setting, another CREDPROT_E_* code when it cannot be unprotected, or the
// creation failure when no protector is registered. A failure is asked again
// at the next call.
HRESULT GetImageryToken(const net::WebContext& context, ImageryAnswer& answer);

// The caller's public address from the adaptor's services/identity/clientip:
// the reply's text after its first `":"` up to the next double quote, trimmed
// (for {"ip":"203.0.113.7"} the address). False without an adaptor address, a
// reply, or such a value.
bool GetClientAddress(const net::WebContext& context, std::u16string& address);

// The metadata of a map style from the adaptor's services/imagery/getmetadata.
// S_OK with every field filled. The failure of GetImageryToken; E_FAIL when
// the request fails or the reply carries no image address (an error reply,
// a reply that is not JSON) — then answer is left as it was.
HRESULT GetImageryMetadata(const net::WebContext& context, const std::u16string& style, ImageryAnswer& answer);

}  // namespace mivora::signin
