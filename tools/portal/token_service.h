// The portal's token service and the resources it guards.
//
//   POST /sharing/generateToken   a form (application/x-www-form-urlencoded)
//       with username, password, expiration (minutes; 60 when absent),
//       client ("referer" binds the token to the referer field) and f.
//       A known account gets
//         {"token":"<T>","expires":<milliseconds since 1970>,"ssl":true}
//       anything else (an empty form such as the client's proxy probe, a
//       missing field, a wrong password) the error reply
//         {"error":{"code":400,"message":"Unable to generate token.",
//                   "details":["<why>"]}}
//       and is otherwise ignored.
//   GET /protected/<path>         the file SiteFolder()/protected/<path>, but
//       only with a valid token in the query ("token=T"): one not expired and,
//       when bound to a referer, asked for with that Referer; else 403.
//
// Accounts are user name and password pairs, compared exactly. Issued tokens
// live in the emulator's memory until it stops; the emulator never writes to
// the client's profile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "portal/portal_emulator.h"

namespace zyvo::portal {

struct PortalAccount {
  std::string userName;
  std::string password;
};

// The account the emulator knows when none is given (mivora-portal without
// --account, the demo).
inline const PortalAccount kDemoAccount{"demo", "demo-password"};

// The tokens the service issued, for the services that they open.
class TokenCheck {
 public:
  virtual ~TokenCheck() = default;
  // The account a token was issued to, while it is valid: not expired and,
  // when bound to a referer, presented with that Referer.
  virtual std::optional<std::string> UserOf(const std::string& token, const std::string& referer) const = 0;
};

// Adds both services to portal, knowing the given accounts; the check of the
// tokens they issue goes to the other services that want a token.
std::shared_ptr<const TokenCheck> AddTokenService(PortalEmulator& portal,
                                                  std::vector<PortalAccount> accounts = {kDemoAccount});

// "NAME:PASSWORD" (the password may hold ":"); false when there is no ":" or
// the name is empty.
bool ParseAccount(const std::string& text, PortalAccount& account);

}  // namespace zyvo::portal
