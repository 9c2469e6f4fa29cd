/*
 * Stores one user name and password pair for each Windows user, since the value sits under
 * HKEY_CURRENT_USER. Remembering joins the two fields and then protects the text, and loading
 * undoes this in reverse order. Loading opens the key for reading only and never creates it, while
 * both writers create it when it is absent.
 */
#include "net/proxy_cache.h"

#include "credentials/cache_fields.h"
#include "credentials/credential_protection.h"
#include "credentials/sign_in_key.h"
#include "registry/reg_key.h"

namespace mivora::net {
namespace {

// The longest value that is read back.
constexpr std::size_t kMaxProxyCacheBytes = 1024;

zyvo::RegKey WritableSignInKey() {
  return zyvo::RegKey::Create(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ | KEY_WRITE);
}

}  // namespace

std::optional<ProxyCredentials> LoadProxyCredentials(const WebContext& context) {
  const zyvo::RegKey key = zyvo::RegKey::Open(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ);
  const std::optional<std::vector<BYTE>> bytes = key ? key.ReadBinary(kProxyCacheValue) : std::nullopt;
  if (!bytes || bytes->empty() || bytes->size() > kMaxProxyCacheBytes) return std::nullopt;
  const std::optional<std::u16string> text = credentials::UnprotectText(context.credentialKey, *bytes);
  if (!text) return std::nullopt;
  std::vector<std::u16string> fields = credentials::SplitCacheFields(*text, 2);
  if (fields.size() != 2) return std::nullopt;
  return ProxyCredentials{std::move(fields[0]), std::move(fields[1])};
}

bool RememberProxyCredentials(const WebContext& context, const ProxyCredentials& credentials) {
  zyvo::RegKey key = WritableSignInKey();
  if (!key) return false;
  // Deleted before protecting, so that a failed ProtectText cannot leave an earlier pair to be
  // loaded again.
  key.DeleteValue(kProxyCacheValue);
  const std::u16string text = credentials::JoinCacheFields({credentials.userName, credentials.password});
  if (const std::optional<std::vector<BYTE>> bytes = credentials::ProtectText(context.credentialKey, text))
    key.WriteBinary(kProxyCacheValue, *bytes);
  return true;
}

bool ForgetProxyCredentials() {
  zyvo::RegKey key = WritableSignInKey();
  if (!key) return false;
  // Zero bytes replace the old value, and LoadProxyCredentials turns them away at its empty() test
  // before any unprotecting.
  key.WriteBinary(kProxyCacheValue, {});
  return true;
}

}  // namespace mivora::net
