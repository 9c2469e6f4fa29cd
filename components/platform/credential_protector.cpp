/*
 * Converts the COM arguments to UTF-8 text and byte vectors, passes them to the protection
 * functions and turns the results back into automation types. Protect and Unprotect use the user's
 * key scope, while the imagery token comes from a machine-wide setting. Each method checks and
 * clears its output pointers before entering GuardedCall.
 */
#include "credential_protector.h"

#include <sodium.h>

#include <new>
#include <string>

#include "byte_array_variant.h"
#include "imagery_token.h"
#include "protection.h"
#include "runtime/utf.h"
#include "zyvo/com_ptr.h"
#include "zyvo/guarded_call.h"

namespace zyvo::components {
namespace {

// SysStringLen gives 0 for a null BSTR, so null becomes an empty text, and embedded nulls are
// kept.
std::string Utf8(BSTR text) { return Utf16ToUtf8({text, SysStringLen(text)}); }

// Wipes a copy of a secret when it goes.
struct WipedText {
  std::string text;
  ~WipedText() { sodium_memzero(text.data(), text.size()); }
};

}  // namespace

HRESULT CredentialProtector::ObtainImageryToken(BSTR credentialKey, BSTR* token, BSTR* source, VARIANT* expiry) {
  if (!token || !source || !expiry) return E_POINTER;
  *token = *source = nullptr;
  // Nothing below sets expiry, so it is VT_EMPTY on success too.
  VariantInit(expiry);
  return GuardedCall([&] {
    WipedText found;
    const HRESULT hr = ReadImageryToken(Utf8(credentialKey), &found.text);
    if (FAILED(hr)) return hr;
    // Both strings exist before either is detached, so an exception while making the second leaves
    // the outputs null and the first freed by its owner.
    Bstr tokenText(found.text);
    Bstr sourceText(u"HKEY_LOCAL_MACHINE\\" + std::u16string(kCredentialProtectorSettingsKey) + u"\\" +
                    kImageryTokenValue);
    *token = tokenText.Detach();
    *source = sourceText.Detach();
    return S_OK;
  });
}

HRESULT CredentialProtector::Protect(BSTR credentialKey, BSTR plainText, VARIANT* protectedValue) {
  if (!protectedValue) return E_POINTER;
  VariantInit(protectedValue);
  return GuardedCall([&] {
    const WipedText plain{Utf8(plainText)};
    std::vector<unsigned char> bytes;
    const HRESULT hr = ProtectText(UserKeyScope(), Utf8(credentialKey), plain.text, &bytes);
    return FAILED(hr) ? hr : BytesToVariant(bytes, protectedValue);
  });
}

HRESULT CredentialProtector::Unprotect(BSTR credentialKey, VARIANT protectedValue, BSTR* plainText) {
  if (!plainText) return E_POINTER;
  *plainText = nullptr;
  return GuardedCall([&] {
    std::vector<unsigned char> bytes;
    HRESULT hr = VariantToBytes(protectedValue, &bytes);
    if (FAILED(hr)) return hr;
    WipedText plain;
    hr = UnprotectText(UserKeyScope(), Utf8(credentialKey), bytes, &plain.text);
    if (FAILED(hr)) return hr;
    *plainText = Bstr(plain.text).Detach();
    return S_OK;
  });
}

}  // namespace zyvo::components
