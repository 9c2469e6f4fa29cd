#include "net/proxy_authentication.h"

#include <atomic>

#include "net/internet_handle.h"
#include "net/proxy_cache.h"
#include "net/proxy_credentials_dialog.h"
#include "ui/dialog_window.h"

namespace mivora::net {
namespace {

std::atomic<bool> proxyPromptShown{false};

// The status before an attempt was made.
constexpr DWORD kNotSent = 500;
// The status of a re-send that got no reply (a proxy that dropped the
// connection): never a way through.
constexpr DWORD kNoReply = 0;

bool LetThrough(DWORD status) { return status == 200 || status == 403; }

// Sets the request's proxy credentials and sends it again; the new status, or
// kNoReply when the send failed on the way.
DWORD ResendWith(HINTERNET request, const ProxyCredentials& credentials) {
  std::u16string userName = credentials.userName, password = credentials.password;
  InternetSetOption(request, INTERNET_OPTION_PROXY_USERNAME, userName.data(), static_cast<DWORD>(userName.size()));
  InternetSetOption(request, INTERNET_OPTION_PROXY_PASSWORD, password.data(), static_cast<DWORD>(password.size()));
  if (!HttpSendRequest(request, nullptr, 0, nullptr, 0)) return kNoReply;
  return StatusOf(request);
}

}  // namespace

bool ProxyPromptShown() { return proxyPromptShown.load(); }

bool TryCachedProxyCredentials(const WebContext& context, HINTERNET request, DWORD& status) {
  status = kNotSent;
  const std::optional<ProxyCredentials> remembered = LoadProxyCredentials(context);
  if (!remembered) return false;
  status = ResendWith(request, *remembered);
  if (!LetThrough(status)) ForgetProxyCredentials();
  return true;
}

bool PromptProxyCredentials(const WebContext& context, HINTERNET request, DWORD& status) {
  proxyPromptShown = true;
  status = kNotSent;
  CProxyDialog dialog;
  if (dialog.DoModal(zyvo::ui::GetActiveWindow()) != zyvo::ui::IDOK) return false;
  const ProxyCredentials typed{dialog.userName(), dialog.password()};
  status = ResendWith(request, typed);
  return LetThrough(status) ? RememberProxyCredentials(context, typed) : ForgetProxyCredentials();
}

bool ResolveProxyAuthentication(const WebContext& context, HINTERNET request, DWORD& status, bool promptAgain) {
  if (TryCachedProxyCredentials(context, request, status) && LetThrough(status)) return true;
  if (proxyPromptShown && !promptAgain) return false;
  if (!PromptProxyCredentials(context, request, status)) return false;
  if (status == kNoReply) return false;
  if (status != 407) return true;
  return PromptProxyCredentials(context, request, status) && LetThrough(status);
}

}  // namespace mivora::net
