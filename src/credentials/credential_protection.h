// Secrets as the registry keeps them: the credential protector's output for a
// text, bound to the product's credential key. A plain text never goes to the
// registry; these are the only way in and out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zyvo/types.h"

namespace mivora::credentials {

// The protected bytes of text; empty when the protector cannot be created or
// refuses (its key is missing, unsafe or unreadable).
std::optional<std::vector<BYTE>> ProtectText(const std::u16string& credentialKey, const std::u16string& text);

// The text back; empty when the bytes are damaged, were made for another user
// or key, or the protector cannot be had.
std::optional<std::u16string> UnprotectText(const std::u16string& credentialKey, const std::vector<BYTE>& bytes);

}  // namespace mivora::credentials
