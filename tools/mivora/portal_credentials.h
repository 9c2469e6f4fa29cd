// The portal credentials a command may be given: "--user U --password-stdin",
// the password read from standard input (without echo on a terminal), never
// from the command line. Without them the library's remembered sign-in is
// used.
#pragma once

#include <string>

#include "common/cli.h"

namespace mivora {

struct PortalCredentials {
  bool given = false;  // false: the remembered sign-in
  std::string user;
  std::string password;
};

// A usage error unless --user and --password-stdin come together.
PortalCredentials ReadCredentials(const Args& args);

}  // namespace mivora
