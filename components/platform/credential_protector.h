// The CredentialProtector class: ICredentialProtector over the user's master
// key (Protect, Unprotect) and the machine's imagery token setting.
#pragma once

#include "component_object.h"
#include "zyvo/platform_components.h"

namespace zyvo::components {

class CredentialProtector final : public ComponentObject<CredentialProtector, ICredentialProtector> {
 public:
  HRESULT ObtainImageryToken(BSTR credentialKey, BSTR* token, BSTR* source, VARIANT* expiry) override;
  HRESULT Protect(BSTR credentialKey, BSTR plainText, VARIANT* protectedValue) override;
  HRESULT Unprotect(BSTR credentialKey, VARIANT protectedValue, BSTR* plainText) override;
};

}  // namespace zyvo::components
