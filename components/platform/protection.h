// Protecting and restoring a text under one scope's master key, with the
// credentialKey bound in as associated data. The user scope backs the
// credential protector's Protect and Unprotect, the machine scope the
// administrator's imagery token setting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "key_store.h"

namespace zyvo::components {

// Makes the scope's key on first use. Failures: those of LoadOrCreateKey.
HRESULT ProtectText(const KeyScope& scope, std::string_view credentialKey, std::string_view plain,
                    std::vector<unsigned char>* protectedBytes);
// Never makes a key. Failures: those of LoadKey, CREDPROT_E_DAMAGED.
HRESULT UnprotectText(const KeyScope& scope, std::string_view credentialKey, const std::vector<unsigned char>& bytes,
                      std::string* plain);

}  // namespace zyvo::components
