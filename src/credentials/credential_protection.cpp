/*
 * Converts text to protected bytes and back through the credential protector, a COM object created
 * afresh for each call. ProtectText unpacks the byte array the protector returns in a VARIANT, and
 * UnprotectText packs stored bytes into one for the way back. A failure at any step comes out as
 * an empty optional, without saying which step it was.
 */
#include "credentials/credential_protection.h"

#include <cstring>

#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace mivora::credentials {
namespace {

zyvo::ComPtr<ICredentialProtector> Protector() {
  zyvo::ComPtr<ICredentialProtector> protector;
  if (FAILED(zyvo::CreateInstance(CLSID_CredentialProtector, &protector)) ||
      FAILED(OleRun(protector.Get())))
    return {};
  return protector;
}

std::optional<std::vector<BYTE>> BytesOf(const VARIANT& value) {
  // Checking the exact type and a single dimension first is what makes the byte pointer and the
  // one element count below valid.
  if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray || SafeArrayGetDim(value.parray) != 1) return std::nullopt;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(value.parray, &data))) return std::nullopt;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  std::vector<BYTE> copy(bytes, bytes + value.parray->rgsabound[0].cElements);
  SafeArrayUnaccessData(value.parray);
  return copy;
}

std::optional<zyvo::Variant> VariantOf(const std::vector<BYTE>& bytes) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return std::nullopt;
  void* data = nullptr;
  // Until the array is put into the variant, this function owns it and has to destroy it on
  // failure.
  if (FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return std::nullopt;
  }
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  zyvo::Variant value;
  value.Get()->vt = VT_ARRAY | VT_UI1;
  value.Get()->parray = array;
  return value;
}

}  // namespace

std::optional<std::vector<BYTE>> ProtectText(const std::u16string& credentialKey, const std::u16string& text) {
  const zyvo::ComPtr<ICredentialProtector> protector = Protector();
  if (!protector) return std::nullopt;
  zyvo::Variant protectedValue;
  if (FAILED(protector->Protect(zyvo::Bstr(credentialKey).Get(), zyvo::Bstr(text).Get(), protectedValue.Out())))
    return std::nullopt;
  return BytesOf(*protectedValue.Get());
}

std::optional<std::u16string> UnprotectText(const std::u16string& credentialKey, const std::vector<BYTE>& bytes) {
  const zyvo::ComPtr<ICredentialProtector> protector = Protector();
  std::optional<zyvo::Variant> value = VariantOf(bytes);
  // Both are tested before use: the protector may be unavailable, or the array for the bytes could
  // not be made.
  if (!protector || !value) return std::nullopt;
  zyvo::Bstr text;
  if (FAILED(protector->Unprotect(zyvo::Bstr(credentialKey).Get(), *value->Get(), text.Out()))) return std::nullopt;
  return std::u16string(text.View());
}

}  // namespace mivora::credentials
