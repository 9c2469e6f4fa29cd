#include "signin/stored_sign_in.h"

#include "credentials/credential_protection.h"
#include "credentials/sign_in_key.h"
#include "registry/reg_key.h"

namespace mivora::signin {
namespace {

constexpr DWORD kDefaultTokenMinutes = 720;
// The longest values that are read; a longer one counts as unreadable.
constexpr std::size_t kUsernameLimit = 1024;  // characters
constexpr std::size_t kPasswordLimit = 128;   // protected bytes

zyvo::RegKey OpenForWriting() { return zyvo::RegKey::Create(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ | KEY_WRITE); }

}  // namespace

StoredSignIn LoadStoredSignIn(const std::u16string& credentialKey) {
  StoredSignIn stored;
  const zyvo::RegKey key = zyvo::RegKey::Open(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ);
  if (!key) return stored;
  const std::optional<std::u16string> name = key.ReadString(credentials::kUsernameValue);
  if (!name || name->size() > kUsernameLimit) return stored;
  stored.userName = *name;
  stored.rememberName = !name->empty();

  // An empty value is how an empty remembered password is stored.
  const std::optional<std::vector<BYTE>> protectedPassword = key.ReadBinary(credentials::kPasswordValue);
  if (!protectedPassword || protectedPassword->size() > kPasswordLimit) return stored;
  if (!protectedPassword->empty()) {
    std::optional<std::u16string> password = credentials::UnprotectText(credentialKey, *protectedPassword);
    if (!password) return stored;
    stored.password = std::move(*password);
  }
  stored.rememberPassword = !stored.password.empty();
  stored.automatic = key.ReadDword(credentials::kAutoSignValue) == 1u;
  return stored;
}

void SaveStoredSignIn(const std::u16string& credentialKey, const StoredSignIn& settings) {
  zyvo::RegKey key = OpenForWriting();
  if (!key) return;
  // Each value is replaced by one write, so another process never finds a
  // remembered value missing in between; what is not to be kept goes.
  if (settings.rememberName) {
    key.WriteString(credentials::kUsernameValue, settings.userName);
  } else {
    key.DeleteValue(credentials::kUsernameValue);
  }
  std::optional<std::vector<BYTE>> password;
  if (settings.rememberPassword) {
    password = settings.password.empty() ? std::vector<BYTE>()
                                         : credentials::ProtectText(credentialKey, settings.password);
  }
  if (password) {
    key.WriteBinary(credentials::kPasswordValue, *password);
  } else {
    key.DeleteValue(credentials::kPasswordValue);
  }
  key.WriteDword(credentials::kAutoSignValue, settings.automatic ? 1 : 0);
}

void StoreAutoSignOff() {
  zyvo::RegKey key = OpenForWriting();
  if (key) key.WriteDword(credentials::kAutoSignValue, 0);
}

DWORD TokenTimeMinutes() {
  const zyvo::RegKey key = zyvo::RegKey::Open(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ);
  const std::optional<DWORD> minutes = key ? key.ReadDword(credentials::kTokenTimeValue) : std::nullopt;
  return minutes.value_or(kDefaultTokenMinutes);
}

}  // namespace mivora::signin
