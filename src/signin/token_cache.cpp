/*
 * Packs a session into one protected registry value and unpacks it again. Saving joins five fields
 * in a fixed order and protects the joined text; loading unprotects it, splits it and lays the
 * result over the caller's session. Both directions share that field order and kFieldCount, so a
 * change to one needs the same change in the other.
 */
#include "signin/token_cache.h"

#include <charconv>

#include "credentials/cache_fields.h"
#include "credentials/credential_protection.h"
#include "credentials/sign_in_key.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"

namespace mivora::signin {
namespace {

constexpr std::size_t kFieldCount = 5;
constexpr std::size_t kCacheLimit = 1024;  // the longest cache that is read, in protected bytes

void TakeIfNotEmpty(std::u16string& target, std::u16string& field) {
  if (!field.empty()) target = std::move(field);
}

// The whole field must be one number: "1700x" parses up to the x, so end falls short of the
// field's end and target keeps its value. Overflow is rejected by the error check.
void TakeExpiration(LONG& target, const std::u16string& field) {
  const std::string digits = zyvo::Utf16ToUtf8(field);
  long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size())
    target = static_cast<LONG>(value);
}

}  // namespace

void LoadTokenCache(const std::u16string& credentialKey, TokenSession& session) {
  const zyvo::RegKey key = zyvo::RegKey::Open(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ);
  const std::optional<std::vector<BYTE>> bytes = key ? key.ReadBinary(credentials::kCacheValue) : std::nullopt;
  if (!bytes || bytes->empty() || bytes->size() > kCacheLimit) return;
  const std::optional<std::u16string> text = credentials::UnprotectText(credentialKey, *bytes);
  if (!text) return;
  std::vector<std::u16string> fields = credentials::SplitCacheFields(*text, kFieldCount);
  // Pads a split that gave fewer fields, so indexes 0 to 4 exist; the padding is empty and
  // therefore leaves the session's own values alone.
  fields.resize(kFieldCount);
  TakeIfNotEmpty(session.userName, fields[0]);
  TakeIfNotEmpty(session.password, fields[1]);
  TakeIfNotEmpty(session.referer, fields[2]);
  TakeIfNotEmpty(session.token, fields[3]);
  TakeExpiration(session.expiration, fields[4]);
}

void SaveTokenCache(const std::u16string& credentialKey, const TokenSession& session) {
  zyvo::RegKey key = zyvo::RegKey::Create(HKEY_CURRENT_USER, credentials::kSignInKey, KEY_READ | KEY_WRITE);
  if (!key) return;
  std::optional<std::vector<BYTE>> bytes;
  // Without a token, bytes stays unset and the branch below deletes the value.
  if (!session.token.empty()) {
    const std::u16string text =
        credentials::JoinCacheFields({session.userName, session.password, session.referer, session.token,
                                      zyvo::Utf8ToUtf16(std::to_string(session.expiration))});
    bytes = credentials::ProtectText(credentialKey, text);
  }
  // One write replaces the old session, so another process never finds the
  // cache missing in between; an old session that cannot be replaced goes.
  if (bytes) {
    key.WriteBinary(credentials::kCacheValue, *bytes);
  } else {
    key.DeleteValue(credentials::kCacheValue);
  }
}

}  // namespace mivora::signin
