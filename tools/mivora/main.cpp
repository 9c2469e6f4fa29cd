// mivora: the host command line of MivoraFileHelper.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "common/cli.h"

namespace {

// Both the dispatch and the printed command list read this table: a command that is not in it
// cannot be run, and the order here is the order shown.
const mivora::Command* const kCommands[] = {
    &mivora::kRegisterCommand, &mivora::kUnregisterCommand, &mivora::kClassesCommand, &mivora::kDemoCommand,
    &mivora::kRegCommand,      &mivora::kProductsCommand,   &mivora::kLocaleCommand,    &mivora::kHelpFileCommand,
    &mivora::kResourcesCommand, &mivora::kDownloadCommand,  &mivora::kUriCommand,
    &mivora::kProxyTestCommand, &mivora::kPingCommand,    &mivora::kTraceRouteCommand, &mivora::kSpeedTestCommand,
    &mivora::kUrlTestCommand,
    &mivora::kSignInCommand,   &mivora::kSignOutCommand,    &mivora::kTokenCommand,
    &mivora::kImageryCommand,  &mivora::kPackageCommand,   &mivora::kWebMapCommand,
    &mivora::kUpdatesCommand,  &mivora::kAutomaticStartCommand,
    &mivora::kUploadCommand,   &mivora::kShareCommand,      &mivora::kTagsCommand,      &mivora::kGroupsCommand,
    &mivora::kQuotaCommand,
    &mivora::kKmlCommand,      &mivora::kCacheCommand,
};

// The stream is the caller's choice: standard output when the list was asked for, standard error
// after a mistake.
void PrintCommandList(std::ostream& out) {
  out << "usage: mivora COMMAND [ARGS...]\n\ncommands:\n";
  for (const mivora::Command* c : kCommands) out << "  " << c->name << "\t" << c->summary << "\n";
  out << "\n\"mivora help COMMAND\" shows a command's usage.\n";
}

// The match is exact and case-sensitive; null means no such command.
const mivora::Command* Find(const std::string& name) {
  for (const mivora::Command* c : kCommands)
    if (name == c->name) return c;
  return nullptr;
}

int UnknownCommand(const std::string& name) {
  std::cerr << "mivora: unknown command \"" << name << "\"\n\n";
  PrintCommandList(std::cerr);
  return mivora::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    PrintCommandList(std::cerr);
    return mivora::kExitUsage;
  }
  // Tested before the table, so a command named "help" would not be reached. Only the first word
  // counts: "mivora kml --help" goes to kml.
  if (words[0] == "help" || words[0] == "--help") {
    if (words.size() == 1) {
      PrintCommandList(std::cout);
      return mivora::kExitOk;
    }
    const mivora::Command* c = Find(words[1]);
    if (!c) return UnknownCommand(words[1]);
    std::cout << c->usage;
    return mivora::kExitOk;
  }
  const mivora::Command* command = Find(words[0]);
  if (!command) return UnknownCommand(words[0]);
  // Commands count their words without their own name: "mivora kml status" hands over just
  // "status".
  words.erase(words.begin());
  // Commands throw UsageError for words they cannot accept, and the handler answers with the
  // message and that command's usage. Other exceptions are not caught here.
  try {
    return command->run(words);
  } catch (const mivora::UsageError& e) {
    std::cerr << "mivora " << command->name << ": " << e.what() << "\n\n" << command->usage;
    return mivora::kExitUsage;
  }
}
