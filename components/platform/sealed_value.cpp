/*
 * Seals and opens texts with libsodium, keeping nonce, cipher text and tag in one buffer that
 * Unseal splits again by the same sizes.
 */
#include "sealed_value.h"

#include <sodium.h>

namespace zyvo::components {

// The header states these sizes as plain numbers; a mismatch with libsodium stops the build
// instead of corrupting the layout.
static_assert(kSealNonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kSealTagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(kMasterKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

namespace {

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

std::vector<unsigned char> Seal(const MasterKey& key, std::string_view associated, std::string_view plain) {
  // A 5-byte text takes 24 + 5 + 16 = 45 bytes.
  std::vector<unsigned char> sealed(kSealNonceSize + plain.size() + kSealTagSize);
  randombytes_buf(sealed.data(), kSealNonceSize);
  unsigned long long cipherSize = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kSealNonceSize, &cipherSize, Bytes(plain), plain.size(),
                                             Bytes(associated), associated.size(), nullptr, sealed.data(),
                                             key.data());
  return sealed;
}

bool Unseal(const MasterKey& key, std::string_view associated, const unsigned char* sealed, std::size_t size,
            std::string* plain) {
  // Keeps both subtractions below from wrapping: 45 bytes give a cipherSize of 21 and a text of 5,
  // and 40 bytes are a sealed empty text.
  if (size < kSealNonceSize + kSealTagSize) return false;
  const std::size_t cipherSize = size - kSealNonceSize;
  std::string text(cipherSize - kSealTagSize, '\0');
  unsigned long long textSize = 0;
  const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(text.data()), &textSize, nullptr, sealed + kSealNonceSize, cipherSize,
      Bytes(associated), associated.size(), sealed, key.data());
  // The caller's string is assigned only after the tag has verified, so a failure leaves it
  // unchanged.
  if (result != 0) return false;
  *plain = std::move(text);
  return true;
}

}  // namespace zyvo::components
