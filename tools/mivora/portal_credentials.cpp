/*
 * Turns the two options into credentials; with neither, given stays false and standard input is
 * not read.
 */
#include "portal_credentials.h"

#include "secret_input.h"

namespace mivora {

PortalCredentials ReadCredentials(const Args& args) {
  const std::optional<std::string> user = args.Option("user");
  if (user.has_value() != args.Flag("password-stdin"))
    throw UsageError("--user and --password-stdin go together");
  if (!user) return {};
  return {true, *user, ReadSecretLine("Password: ")};
}

}  // namespace mivora
