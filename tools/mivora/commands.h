// The table of mivora commands. Each command lives in a file of its own and
// receives the words after its name.
#pragma once

#include <string>
#include <vector>

namespace mivora {

struct Command {
  const char* name;
  const char* usage;    // printed for bad usage and by "mivora help"
  const char* summary;  // one line for the command list
  int (*run)(const std::vector<std::string>& words);
};

extern const Command kRegCommand;

extern const Command kRegisterCommand;
extern const Command kUnregisterCommand;
extern const Command kClassesCommand;
extern const Command kDemoCommand;

extern const Command kLocaleCommand;
extern const Command kHelpFileCommand;
extern const Command kProductsCommand;
extern const Command kResourcesCommand;
extern const Command kDownloadCommand;
extern const Command kProxyTestCommand;
extern const Command kPingCommand;
extern const Command kTraceRouteCommand;
extern const Command kSpeedTestCommand;
extern const Command kUrlTestCommand;
extern const Command kUriCommand;
extern const Command kSignInCommand;
extern const Command kSignOutCommand;
extern const Command kTokenCommand;
extern const Command kImageryCommand;
extern const Command kPackageCommand;
extern const Command kWebMapCommand;
extern const Command kUpdatesCommand;
extern const Command kAutomaticStartCommand;
extern const Command kUploadCommand;
extern const Command kShareCommand;
extern const Command kTagsCommand;
extern const Command kGroupsCommand;
extern const Command kQuotaCommand;
extern const Command kKmlCommand;
extern const Command kCacheCommand;

}  // namespace mivora
