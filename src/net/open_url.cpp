/*
 * Opens GET requests on a session the caller owns, and retries a refused one with a portal token.
 * The retry closes the old request, asks the sign-on component for a token, appends it to the
 * address and opens that through the same OpenUrl path. When no token can be had or the new
 * request is not accepted, the remembered token is dropped, so the next sign-in cannot reuse it.
 * Request handles are raw here, and the caller closes the one it ends up with.
 */
#include "net/open_url.h"

#include "MivoraFileHelper.h"
#include "credentials/sign_in_key.h"
#include "internet/header_field.h"
#include "net/internet_error.h"
#include "net/internet_handle.h"
#include "registry/reg_key.h"

namespace mivora::net {
namespace {

// Reload from the network, write nothing to the cache, keep the connection,
// send a no-cache pragma.
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_PRAGMA_NOCACHE;
constexpr DWORD kCanonicalUrlLimit = 2096;
constexpr std::size_t kRefererLineLimit = 2100;  // "Referer: " + referer + CRLF + null

}  // namespace

HINTERNET OpenUrl(const WebContext&, HINTERNET session, std::u16string& url, const std::u16string& referer,
                  bool allowHttpsRedirect) {
  std::u16string headers;
  if (!referer.empty()) {
    // A referer that would make a second header line or not fit is refused, never cut.
    headers = u"Referer: " + referer + u"\r\n";
    // The 1 is for the null: "Referer: " takes 9 characters and the line end 2, so a referer of
    // 2088 characters just fits and one of 2089 is refused.
    if (!zyvo::internet::IsHeaderSafe(referer) || headers.size() + 1 > kRefererLineLimit) return nullptr;
  }
  char16_t canonical[kCanonicalUrlLimit];
  DWORD length = kCanonicalUrlLimit;
  if (!InternetCanonicalizeUrl(url.c_str(), canonical, &length, 0)) return nullptr;

  const DWORD flags = kRequestFlags | (allowHttpsRedirect ? INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS : 0);
  HINTERNET request = InternetOpenUrl(session, canonical, headers.empty() ? nullptr : headers.c_str(),
                                      headers.empty() ? 0 : static_cast<DWORD>(headers.size()), flags, 0);
  // Reached only when no reply came at all; an HTTP error status such as 403 still yields a
  // handle, so callers must check StatusOf.
  if (!request) ReportInternetError(u"Calling InternetOpenUrl()");
  return request;
}

TransferResult RequestWithToken(const WebContext& context, HINTERNET session, HINTERNET& request,
                                const std::u16string& url, std::u16string& referer, bool allowHttpsRedirect) {
  if (request) InternetCloseHandle(request);
  // Nulled at once, so that each early return below leaves the caller no closed handle to close
  // again.
  request = nullptr;

  zyvo::ComPtr<INuboSignOn> signOn;
  if (FAILED(zyvo::CreateInstance(CLSID_NuboSignOn, &signOn)))
    return TransferFailed;
  zyvo::Bstr token, tokenReferer, message;
  LONG expiration = 0;
  const HRESULT hr = signOn->GetToken(0, zyvoNuboTokenOptionNubo, token.InOut(), tokenReferer.InOut(), &expiration,
                                      message.InOut());
  if (FAILED(hr)) {
    ForgetCachedToken(context);
    return TransferAccessDenied;
  }
  // A success code other than S_OK means the sign-in ended without a token; the remembered one is
  // kept, unlike after a failure.
  if (hr != S_OK) return TransferCancelled;

  // Each attempt starts again from the caller's URL.
  std::u16string tokenUrl = url + (url.find(u'?') == std::u16string::npos ? u"?token=" : u"&token=");
  tokenUrl += token.View();
  // The caller's referer is replaced even if the request then fails.
  referer = std::u16string(tokenReferer.View());
  request = OpenUrl(context, session, tokenUrl, referer, allowHttpsRedirect);
  if (!request) {
    ForgetCachedToken(context);
    return TransferAccessDenied;
  }
  // StatusOf gives 0 for an unreadable status, so that counts as a refused token too.
  if (StatusOf(request) != 200) {
    ForgetCachedToken(context);
    InternetCloseHandle(request);
    request = nullptr;
    return TransferInvalidToken;
  }
  return TransferDone;
}

void ForgetCachedToken(const WebContext&) {
  zyvo::RegKey signIn = zyvo::RegKey::Create(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ | KEY_WRITE);
  if (!signIn) return;
  signIn.DeleteValue(credentials::kCacheValue);
  signIn.WriteDword(credentials::kAutoSignValue, 0);
}

}  // namespace mivora::net
