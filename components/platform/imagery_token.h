// The administrator's imagery token setting: value "ImageryToken"
// (REG_BINARY) of HKEY_LOCAL_MACHINE\Software\ZYVO\CredentialProtector,
// protected under the machine key with the family's credentialKey.
#pragma once

#include <string>
#include <string_view>

#include "zyvo/types.h"

namespace zyvo::components {

// The token (never empty on success). CREDPROT_E_NO_IMAGERY_TOKEN when the
// value is missing, not binary, or protects an empty token; the failures of
// UnprotectText otherwise.
HRESULT ReadImageryToken(std::string_view credentialKey, std::string* token);
// Writes the setting, making the machine key on first use: what an
// administrator's tool calls. The failures of ProtectText, or the registry's
// error as HRESULT_FROM_WIN32.
HRESULT StoreImageryToken(std::string_view credentialKey, std::string_view token);

}  // namespace zyvo::components
