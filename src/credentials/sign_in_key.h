// The per-user registry key of the sign-in and the names of its values.
#pragma once

namespace mivora::credentials {

// HKEY_CURRENT_USER
inline constexpr char16_t kSignInKey[] = u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn";

inline constexpr char16_t kUsernameValue[] = u"Username";     // REG_SZ, the remembered name
inline constexpr char16_t kPasswordValue[] = u"Password";     // REG_BINARY, protected
inline constexpr char16_t kAutoSignValue[] = u"AutoSign";     // DWORD, 1 = sign in automatically
inline constexpr char16_t kCacheValue[] = u"Cache";           // REG_BINARY, the protected token cache
inline constexpr char16_t kTokenTimeValue[] = u"Token Time";  // DWORD minutes, an administrator's setting

}  // namespace mivora::credentials
