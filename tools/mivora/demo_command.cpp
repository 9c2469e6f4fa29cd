// mivora demo: a guided tour of the library in a throw-away profile of its own.
#include <iostream>

#include "cli.h"
#include "commands.h"
#include "register_libraries.h"
#include "folders/throwaway_profile.h"

namespace mivora {

int ListClasses(std::ostream& out);

namespace {

void Step(const char* text) { std::cout << "\n== " << text << "\n"; }

int RunDemo(const std::vector<std::string>& words) {
  const Args args(words, {}, {"keep"});
  args.ExpectPositional(0, 0);
  zyvo::folders::ThrowawayProfile profile("mivora-demo", zyvo::folders::ThrowawayProfile::CommonFiles::OfThisBuild);
  if (!profile.ok()) return ReportFailure("creating a throw-away profile", E_FAIL);
  if (args.Flag("keep")) profile.Keep();
  std::cout << "Throw-away profile: " << profile.root() << "\n";

  Step("Registering the libraries of this build");
  HRESULT hr = InstallLibraries(true, false);
  if (FAILED(hr)) return ReportFailure("registration", hr);
  std::cout << "registered for the machine (in the profile's machine hive)\n";

  Step("Creating every class by its class identifier");
  if (const int code = ListClasses(std::cout); code != kExitOk) return code;

  Step("Removing the registration again");
  hr = InstallLibraries(false, false);
  if (FAILED(hr)) return ReportFailure("unregistration", hr);
  std::cout << "unregistered\n";
  return kExitOk;
}

}  // namespace

const Command kDemoCommand = {"demo",
                              "usage: mivora demo [--keep]\n  A tour of the library in a throw-away profile of its "
                              "own (--keep: leave the profile's folder in place).\n",
                              "a guided tour in a throw-away profile", RunDemo};

}  // namespace mivora
