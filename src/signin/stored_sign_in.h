// The stored sign-in settings of the user (sign_in_key.h): the remembered
// name and password, automatic sign-in, and the token lifetime to ask for.
// Registry and protection failures are never reported: loading gives fewer
// values, saving leaves what it could not write unwritten. Caller's thread.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora::signin {

struct StoredSignIn {
  std::u16string userName;
  std::u16string password;
  bool rememberName = false;      // loaded: a name is stored
  bool rememberPassword = false;  // loaded: a non-empty password is stored
  bool automatic = false;         // loaded: "AutoSign" is 1
};

// Reads the settings. Without a stored name nothing else is read; without a
// readable password, automatic sign-in stays off. A name over 1024
// characters or a protected password over 128 bytes is unreadable.
StoredSignIn LoadStoredSignIn(const std::u16string& credentialKey);

// Replaces the stored name, password and "AutoSign" by what settings say:
// the name only when rememberName, the password (protected) only when
// rememberPassword, "AutoSign" always.
void SaveStoredSignIn(const std::u16string& credentialKey, const StoredSignIn& settings);

// Writes "AutoSign" 0, as every sign-out by the user does.
void StoreAutoSignOff();

// "Token Time": the lifetime in minutes to ask for each new token; 720 when
// it is absent or not a DWORD.
DWORD TokenTimeMinutes();

}  // namespace mivora::signin
