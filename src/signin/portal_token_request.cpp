/*
 * Asks the portal for a token and turns its JSON reply into a PortalToken, keeping no state
 * between calls. RequestPortalToken starts with a result that says the connection failed, and its
 * early returns hand that back; a usable token or a more exact reason replaces it later. The
 * addresses are looked up, canonicalized and checked for clear text before the body with the
 * password is built. The reply travels through a temporary file, is scanned into a TokenReply and
 * then judged. FormEncode and MakeReferer also serve the other sign-in code.
 */
#include "signin/portal_token_request.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdio>
#include <optional>

#include "files/temp_files.h"
#include "locale/resource_module.h"
#include "net/post_form.h"
#include "net/reply_scanner.h"
#include "net/service_uri_list.h"
#include "net/sign_in_error.h"
#include "net/web_address.h"
#include "resource_ids.h"
#include "runtime/utf.h"
#include "zyvo/internet.h"

namespace mivora::signin {
namespace {

// The product's public web site, to which every token is bound.
constexpr char16_t kRefererBase[] = u"http://www.mivora.example/";
constexpr DWORD kCanonicalLimit = 4096;
constexpr std::size_t kReplyLimit = 1 << 20;  // a longer reply is unreadable

// length goes in as the buffer's capacity and comes back as the number of characters written,
// without the terminating null. An address that does not fit fails and gives nothing.
std::optional<std::u16string> Canonical(const std::u16string& url) {
  char16_t buffer[kCanonicalLimit];
  DWORD length = kCanonicalLimit;
  if (!InternetCanonicalizeUrl(url.c_str(), buffer, &length, 0)) return std::nullopt;
  return std::u16string(buffer, length);
}

// Milliseconds since 1970 as seconds, a time past the largest 32-bit one
// (January 2038) as that time; nothing unless the text is a 64-bit decimal
// number.
std::optional<LONG> ExpirationOf(const std::u16string& expires) {
  const std::string digits = zyvo::Utf16ToUtf8(expires);
  long long milliseconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
  // The number must fill the whole text: "123abc" stops at the "a" and is rejected, as is a
  // leading space or plus sign.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // The limit is applied before the cast, which could otherwise turn a late date negative:
  // 4102444800000 ms is 4102444800 s and becomes 2147483647. Parts of a second are dropped.
  return static_cast<LONG>(std::min<long long>(milliseconds / 1000, std::numeric_limits<LONG>::max()));
}

// error records that the key was present; its value is not kept.
struct TokenReply {
  std::u16string token, expires, message, details;
  bool error = false;
};

// If a key occurs more than once, its last value stays.
TokenReply ScanTokenReply(std::u16string_view text) {
  TokenReply reply;
  for (const net::ReplyPair& pair : net::ScanJsonPairs(net::PrepareReply(text))) {
    if (net::ReplyKeyEquals(pair.key, u"token")) reply.token = pair.value;
    else if (net::ReplyKeyEquals(pair.key, u"expires")) reply.expires = pair.value;
    else if (net::ReplyKeyEquals(pair.key, u"message")) reply.message = pair.value;
    else if (net::ReplyKeyEquals(pair.key, u"details")) reply.details = pair.value;
    else if (net::ReplyKeyEquals(pair.key, u"error")) reply.error = true;
  }
  return reply;
}

// The saved reply, read and removed.
std::optional<std::u16string> TakeReply(const std::string& replyFile) {
  std::optional<std::u16string> text = net::ReadReplyFile(replyFile, kReplyLimit);
  std::remove(replyFile.c_str());
  return text;
}

}  // namespace

std::u16string MakeReferer() {
  GUID guid{};
  CoCreateGuid(&guid);
  // A GUID in braces has 38 characters, and the terminating null makes 39. Starting at 1 and
  // taking 36 drops both braces.
  char16_t braced[39];
  StringFromGUID2(guid, braced, 39);
  return std::u16string(kRefererBase) + u"Nubo/" + std::u16string(braced + 1, 36);
}

std::u16string FormEncode(std::u16string_view value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string encoded;
  // The bytes are unsigned so that byte >> 4 stays within 0 to 15 as an index. For "é" the bytes
  // C3 and A9 give %C3%A9; a space becomes %20, not "+".
  for (const unsigned char byte : zyvo::Utf16ToUtf8(value)) {
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      encoded += static_cast<char16_t>(byte);
    } else {
      encoded += u'%';
      encoded += static_cast<char16_t>(kHex[byte >> 4]);
      encoded += static_cast<char16_t>(kHex[byte & 15]);
    }
  }
  return encoded;
}

PortalToken RequestPortalToken(const net::WebContext& context, const std::u16string& userName,
                               const std::u16string& password, DWORD lifetimeMinutes, const std::u16string& referer) {
  PortalToken result{u"", 0, LoadResString(IDS_UNABLE_TO_CONNECT)};
  net::LoadServiceUriList();
  std::u16string secure;
  if (!net::GetServiceUri(net::kUriSecure, secure) || secure.empty()) return result;
  // Nothing is put between the two parts, so the Secure address has to end with a slash.
  const std::optional<std::u16string> url = Canonical(secure + u"sharing/generateToken?f=json");
  const std::optional<std::u16string> canonicalReferer = Canonical(referer);
  if (!url || !canonicalReferer) return result;
  // The user's name and password never cross the network in the clear.
  if (net::IsClearTextAddress(*url)) return result;

  const std::u16string body = u"username=" + FormEncode(userName) + u"&password=" + FormEncode(password) +
                              u"&expiration=" + FormEncode(zyvo::Utf8ToUtf16(std::to_string(lifetimeMinutes))) +
                              u"&client=referer&referer=" + *canonicalReferer + u"&f=json";
  const std::string replyFile = zyvo::files::MakeTempFile("tok");
  if (replyFile.empty()) return result;
  const net::PostFormResult posted =
      net::PostUrlEncodedForm(context, kSignOnAgent, *url, *canonicalReferer, body, replyFile);
  // Taken before the result of the post is tested, so that the file is removed after a failed post
  // as well.
  const std::optional<std::u16string> text = TakeReply(replyFile);
  if (posted != net::PostFormSaved || !text) return result;

  const TokenReply reply = ScanTokenReply(*text);
  // Both values are needed. A token without an expiry falls through to the error test below and,
  // with no error in the reply, keeps the connection message.
  if (!reply.token.empty() && !reply.expires.empty()) {
    if (const std::optional<LONG> expiration = ExpirationOf(reply.expires)) {
      result = PortalToken{reply.token, *expiration, u""};
    } else {
      // Just the message changes here, so the token stays empty and the caller does not take this
      // for a success.
      result.message = net::ComposeSignInError(LoadResString(IDS_TOKEN_EXPIRY_UNREADABLE), u"", LoadResString);
    }
    return result;
  }
  // Without an "error" key, for instance in a reply that is not JSON, the connection message set
  // at the start remains.
  if (reply.error) result.message = net::ComposeSignInError(reply.message, reply.details, LoadResString);
  return result;
}

}  // namespace mivora::signin
