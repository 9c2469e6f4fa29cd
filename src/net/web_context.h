// The value every web operation of the library receives: the key that binds
// stored credentials to this product.
#pragma once

#include <string>

namespace mivora::net {

struct WebContext {
  // The credentialKey handed to the credential protector with every secret.
  // An administrator setting (machine hive, "SOFTWARE\ZYVO\Mivora Online",
  // string value "Credential Key"); kDefaultCredentialKey when it is absent.
  std::u16string credentialKey;
};

inline constexpr char16_t kDefaultCredentialKey[] = u"{E43EB517-FEDE-4595-A285-03831988F02E}";

// A context with the configured key.
WebContext MakeWebContext();

}  // namespace mivora::net
