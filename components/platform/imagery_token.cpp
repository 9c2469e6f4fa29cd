/*
 * Reading opens the settings key, unseals the stored bytes and rejects an empty result. Storing
 * seals first and touches the registry only once that has succeeded.
 */
#include "imagery_token.h"

#include "protection.h"
#include "registry/reg_key.h"
#include "zyvo/platform_components.h"

namespace zyvo::components {

HRESULT ReadImageryToken(std::string_view credentialKey, std::string* token) {
  const RegKey settings = RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string_view(kCredentialProtectorSettingsKey));
  // A settings key that cannot be opened, for whatever reason, is reported like a missing value.
  const auto stored = settings ? settings.ReadBinary(kImageryTokenValue) : std::nullopt;
  if (!stored) return CREDPROT_E_NO_IMAGERY_TOKEN;
  const HRESULT hr = UnprotectText(MachineKeyScope(), credentialKey, *stored, token);
  if (FAILED(hr)) return hr;
  // StoreImageryToken accepts an empty token, which then reads back as no token.
  return token->empty() ? CREDPROT_E_NO_IMAGERY_TOKEN : S_OK;
}

HRESULT StoreImageryToken(std::string_view credentialKey, std::string_view token) {
  std::vector<unsigned char> bytes;
  const HRESULT hr = ProtectText(MachineKeyScope(), credentialKey, token, &bytes);
  if (FAILED(hr)) return hr;
  RegKey settings = RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string_view(kCredentialProtectorSettingsKey));
  if (!settings) return HRESULT_FROM_WIN32(settings.error());
  return HRESULT_FROM_WIN32(settings.WriteBinary(kImageryTokenValue, std::vector<BYTE>(bytes.begin(), bytes.end())));
}

}  // namespace zyvo::components
