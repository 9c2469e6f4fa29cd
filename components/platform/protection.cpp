/*
 * Each call loads the scope's key into a local MasterKey, which wipes itself on every return path,
 * and uses it for one seal or unseal.
 */
#include "protection.h"

#include "sealed_value.h"
#include "zyvo/platform_components.h"

namespace zyvo::components {

HRESULT ProtectText(const KeyScope& scope, std::string_view credentialKey, std::string_view plain,
                    std::vector<unsigned char>* protectedBytes) {
  MasterKey key;
  const HRESULT hr = LoadOrCreateKey(scope, &key);
  if (FAILED(hr)) return hr;
  *protectedBytes = Seal(key, credentialKey, plain);
  return S_OK;
}

HRESULT UnprotectText(const KeyScope& scope, std::string_view credentialKey, const std::vector<unsigned char>& bytes,
                      std::string* plain) {
  MasterKey key;
  const HRESULT hr = LoadKey(scope, &key);
  if (FAILED(hr)) return hr;
  // Unseal gives no reason, so a changed value and a wrong credentialKey share this code.
  return Unseal(key, credentialKey, bytes.data(), bytes.size(), plain) ? S_OK : CREDPROT_E_DAMAGED;
}

}  // namespace zyvo::components
