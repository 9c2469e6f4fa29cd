/*
 * Builds a context from the registry anew at each call, an empty value counting the same as a
 * missing one.
 */
#include "net/web_context.h"

#include "registry/reg_key.h"

namespace mivora::net {

WebContext MakeWebContext() {
  const zyvo::RegKey settings = zyvo::RegKey::Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZYVO\\Mivora Online");
  std::optional<std::u16string> key = settings ? settings.ReadString(u"Credential Key") : std::nullopt;
  return WebContext{key && !key->empty() ? *key : kDefaultCredentialKey};
}

}  // namespace mivora::net
