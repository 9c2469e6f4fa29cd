#include "internet/web_url.h"

#include <curl/curl.h>

#include <memory>

#include "internet/url_canonical.h"
#include "runtime/utf.h"

namespace zyvo::internet {
namespace {

struct UrlHandleFree {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

bool GetPart(CURLU* handle, CURLUPart part, std::string& value) {
  char* text = nullptr;
  if (curl_url_get(handle, part, &text, 0) != CURLUE_OK) return false;
  value = text;
  curl_free(text);
  return true;
}

bool Read(CURLU* handle, WebUrl& url) {
  WebUrl read;
  if (!GetPart(handle, CURLUPART_URL, read.text) || !GetPart(handle, CURLUPART_SCHEME, read.scheme) ||
      !GetPart(handle, CURLUPART_HOST, read.host) || read.host.empty())
    return false;
  url = std::move(read);
  return true;
}

}  // namespace

bool ParseWebUrl(const std::string& text, WebUrl& url) {
  const UrlHandle handle(curl_url());
  return handle && curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
         Read(handle.get(), url);
}

bool ResolveRedirect(const WebUrl& base, const std::string& location, WebUrl& target) {
  const UrlHandle handle(curl_url());
  const std::string reference = EscapeUrlText(Utf8ToUtf16(location));
  return handle && curl_url_set(handle.get(), CURLUPART_URL, base.text.c_str(), 0) == CURLUE_OK &&
         curl_url_set(handle.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
         Read(handle.get(), target);
}

}  // namespace zyvo::internet
