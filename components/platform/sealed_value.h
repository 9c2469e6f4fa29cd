// Authenticated encryption of one text under a master key: XChaCha20-Poly1305
// (IETF), with associated data that must match when the value is opened. A
// sealed value is the nonce, then the cipher text, then the tag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "key_store.h"

namespace zyvo::components {

inline constexpr std::size_t kSealNonceSize = 24;
inline constexpr std::size_t kSealTagSize = 16;

// A fresh random nonce for every call.
std::vector<unsigned char> Seal(const MasterKey& key, std::string_view associated, std::string_view plain);
// The plain text, or false when the value is too short, was changed, or was
// sealed under another key or associated data.
bool Unseal(const MasterKey& key, std::string_view associated, const unsigned char* sealed, std::size_t size,
            std::string* plain);

}  // namespace zyvo::components
