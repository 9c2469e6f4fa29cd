// The remembered proxy credentials: the registry value "ProxyCache" (binary,
// under the sign-in key), the credential protector's output for the user name
// and password joined as cache fields, bound to the context's credential key.
// An empty value means that nothing is remembered. The plain text never
// reaches the registry.
#pragma once

#include <optional>
#include <string>

#include "net/web_context.h"

namespace mivora::net {

inline constexpr char16_t kProxyCacheValue[] = u"ProxyCache";

struct ProxyCredentials {
  std::u16string userName;
  std::u16string password;
};

// Nothing when the value is missing, not binary, empty, longer than the
// longest value written, cannot be unprotected or has no separator.
std::optional<ProxyCredentials> LoadProxyCredentials(const WebContext& context);

// Replaces the value with the protected credentials; when they cannot be
// protected the value is left deleted. False when the sign-in key cannot be
// opened or made.
bool RememberProxyCredentials(const WebContext& context, const ProxyCredentials& credentials);

// Writes the empty value. False when the sign-in key cannot be opened or made.
bool ForgetProxyCredentials();

}  // namespace mivora::net
