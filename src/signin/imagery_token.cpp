/*
 * Supplies the imagery token and the map style metadata that goes with it, keeping both for the
 * whole process. A metadata request builds on the other steps: it first gets a token answer, whose
 * referer is the client address the adaptor reports, then sends token and style to the adaptor and
 * reads the image address from the reply. Both adaptor requests pass through a temporary file. The
 * mutex is held just while the shared state is copied in or out, so two threads may fetch the same
 * thing at once, and the later store wins.
 */
#include "signin/imagery_token.h"

#include <cstdio>
#include <mutex>
#include <optional>

#include "files/temp_files.h"
#include "net/download_to_file.h"
#include "net/reply_scanner.h"
#include "net/service_uri_list.h"
#include "runtime/utf.h"
#include "signin/portal_token_request.h"
#include "zyvo/clock.h"
#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace mivora::signin {
namespace {

// An imagery token is handed out as valid for this long from the request.
constexpr LONG kImageryTokenSeconds = 1440;

constexpr const char16_t* kCachedStyles[] = {u"Road", u"AerialWithLabels", u"Aerial"};
constexpr std::size_t kCachedStyleCount = std::size(kCachedStyles);

// An empty token means "not obtained yet", and an empty imageAddress marks an unfilled style slot.
// styles runs parallel to kCachedStyles, so slot 1 belongs to "AerialWithLabels".
struct ImageryState {
  std::mutex mutex;
  std::u16string token;
  ImageryAnswer styles[kCachedStyleCount];
};

// The local static is built at the first call, and the language makes that safe when several
// threads arrive together.
ImageryState& State() {
  static ImageryState state;
  return state;
}

// The comparison is case-sensitive: "Aerial" gives 2, while "aerial" gives nothing and so is
// fetched at each call.
std::optional<std::size_t> CachedStyleIndex(const std::u16string& style) {
  for (std::size_t i = 0; i < kCachedStyleCount; ++i)
    if (style == kCachedStyles[i]) return i;
  return std::nullopt;
}

HRESULT ObtainImageryToken(const net::WebContext& context, std::u16string& token) {
  zyvo::ComPtr<ICredentialProtector> protector;
  HRESULT hr = zyvo::CreateInstance(CLSID_CredentialProtector, &protector);
  if (SUCCEEDED(hr)) hr = OleRun(protector.Get());
  if (FAILED(hr)) return hr;
  zyvo::Bstr obtained, source;
  zyvo::Variant expiry;
  hr = protector->ObtainImageryToken(zyvo::Bstr(context.credentialKey).Get(), obtained.Out(), source.Out(),
                                     expiry.Out());
  if (FAILED(hr)) return hr;
  // A success with an empty string is turned into a failure, because an empty token in the shared
  // state would read as one not yet obtained.
  if (obtained.Empty()) return CREDPROT_E_NO_IMAGERY_TOKEN;
  token = obtained.View();
  return S_OK;
}

std::u16string AdaptorAddress() {
  // The list must be loaded before the lookup. Callers take an empty result as having no adaptor.
  net::LoadServiceUriList();
  std::u16string adaptor;
  net::GetServiceUri(net::kUriBingAdaptor, adaptor);
  return adaptor;
}

// Fetches url into a temporary file (prefix "prefix") and gives its text,
// trimmed; the file is removed. Empty when the fetch did not complete.
std::optional<std::u16string> FetchReply(const net::WebContext& context, const std::string& prefix,
                                         const std::u16string& agent, std::u16string url,
                                         const std::u16string& referer) {
  const std::string file = zyvo::files::MakeTempFile(prefix);
  if (file.empty()) return std::nullopt;
  const net::TransferResult result =
      net::DownloadToFile(context, nullptr, agent, url, referer, 0, zyvo::Utf8ToUtf16(file), nullptr, false);
  // The file is read and removed before the transfer result is looked at, so a failed download
  // leaves no temporary file behind either.
  std::optional<std::u16string> text = net::ReadReplyFile(file);
  std::remove(file.c_str());
  if (result != net::TransferDone || !text) return std::nullopt;
  return std::u16string(net::TrimWhiteSpace(*text));
}

}  // namespace

HRESULT GetImageryToken(const net::WebContext& context, ImageryAnswer& answer) {
  ImageryState& state = State();
  std::u16string token;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    token = state.token;
  }
  // The request runs with the mutex released, so a slow protector does not hold up threads that
  // want a cached style.
  if (token.empty()) {
    const HRESULT hr = ObtainImageryToken(context, token);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(state.mutex);
    state.token = token;
  }
  std::u16string referer;
  // The result is not tested: on failure referer stays empty and the token is handed out all the
  // same. The address is asked for at each call, even when the token was already held.
  GetClientAddress(context, referer);
  answer.token = token;
  answer.referer = referer;
  answer.expiration = static_cast<LONG>(ZyvoWallClockSeconds() + kImageryTokenSeconds);
  return S_OK;
}

bool GetClientAddress(const net::WebContext& context, std::u16string& address) {
  const std::u16string adaptor = AdaptorAddress();
  if (adaptor.empty()) return false;
  const std::optional<std::u16string> text =
      FetchReply(context, "ip", kSignOnAgent, adaptor + u"/services/identity/clientip", u"");
  if (!text) return false;
  const std::size_t start = text->find(u"\":\"");
  if (start == std::u16string::npos) return false;
  const std::size_t end = text->find(u'"', start + 3);
  if (end == std::u16string::npos) return false;
  address = net::TrimWhiteSpace(std::u16string_view(*text).substr(start + 3, end - start - 3));
  return true;
}

HRESULT GetImageryMetadata(const net::WebContext& context, const std::u16string& style, ImageryAnswer& answer) {
  ImageryState& state = State();
  const std::optional<std::size_t> cached = CachedStyleIndex(style);
  if (cached) {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.styles[*cached].imageAddress.empty()) {
      answer = state.styles[*cached];
      return S_OK;
    }
  }

  // The answer is built in a local, so the caller's stays untouched on each failure below.
  ImageryAnswer fetched;
  const HRESULT hr = GetImageryToken(context, fetched);
  if (FAILED(hr)) return hr;
  const std::u16string adaptor = AdaptorAddress();
  if (adaptor.empty()) return E_FAIL;
  // Encoding keeps a "&" or "=" inside the token or style from being read as part of the query.
  const std::u16string url = adaptor + u"/services/imagery/getmetadata?token=" + FormEncode(fetched.token) +
                             u"&style=" + FormEncode(style);
  const std::optional<std::u16string> text = FetchReply(context, "uri", kImageryAddressAgent, url, fetched.referer);
  if (!text) return E_FAIL;
  // The loop runs to the end, so the last matching pair wins if there are several.
  for (const net::ReplyPair& pair : net::ScanQuotedPairs(*text))
    if (net::ReplyKeyEquals(pair.key, u"ImageURI")) fetched.imageAddress = pair.value;
  // An error reply ("error", "message", "details") carries no image address:
  // its explanation is not passed on.
  if (fetched.imageAddress.empty()) return E_FAIL;

  if (cached) {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.styles[*cached] = fetched;
  }
  answer = fetched;
  return S_OK;
}

}  // namespace mivora::signin
