// mivora demo: a guided tour of the library in a throw-away profile of its
// own, against the portal emulator running inside this process. Each step
// drives a class through its interfaces as a host would and reports one
// line; the summary tells whether every step did what it should. The steps
// live in the demo_*_steps.cpp files, one file per group.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "common/cli.h"
#include "demo_steps.h"
#include "folders/throwaway_profile.h"

namespace mivora {
namespace {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

void RunSteps(demo::Tour& tour, demo::DemoSite& site) {
  if (!demo::SetUpSteps(tour, site)) return;
  demo::SessionSteps(tour, site);
  demo::PublishingSteps(tour, site);
  demo::TransferSteps(tour, site);
  demo::PackageSteps(tour, site);
  demo::UpdateSteps(tour, site);
  demo::ConnectionSteps(tour, site);
  demo::DesktopSteps(tour, site);
  demo::TearDownSteps(tour);
}

int RunDemo(const std::vector<std::string>& words) {
  const Args args(words, {}, {"keep", "dialogs"});
  args.ExpectPositional(0, 0);
  const bool dialogs = args.Flag("dialogs") && DisplayAvailable();
  demo::Tour tour(std::cout);
  std::string root;
  {
    zyvo::folders::ThrowawayProfile profile("mivora-demo", zyvo::folders::ThrowawayProfile::CommonFiles::OfThisBuild);
    if (!profile.ok()) return ReportFailure("creating a throw-away profile", E_FAIL);
    root = profile.root();
    if (args.Flag("keep")) profile.Keep();
    // Every dialog of this process and of its children stays hidden unless
    // the user asked to see them.
    profile.Set("ZYVO_UI", dialogs ? "qt" : "headless");
    std::cout << "mivora demo in the throw-away profile " << root << ", "
              << (dialogs ? "with the library's dialogs on the display"
                          : args.Flag("dialogs") ? "without dialogs: there is no display" : "without dialogs")
              << "\n\n";
    // The emulator and every process the steps started end here.
    demo::DemoSite site(profile, dialogs);
    RunSteps(tour, site);
  }
  if (args.Flag("keep")) return tour.Summary("the profile stays in " + root);
  const bool removed = !std::filesystem::exists(root);
  const int exitCode = tour.Summary(removed ? "the profile is removed" : "the profile could not be removed");
  return removed ? exitCode : kExitFailed;
}

}  // namespace

const Command kDemoCommand = {
    "demo",
    "usage: mivora demo [--keep] [--dialogs]\n"
    "  A tour of the library in a throw-away profile of its own, against the portal emulator\n"
    "  running inside mivora: one line per step, then a summary; exit 0 when every step did\n"
    "  what it should (a step the system cannot offer is skipped and says why).\n"
    "  --keep: leave the profile's folder in place. --dialogs: show the library's progress and\n"
    "  updates dialogs on the display instead of running without them.\n",
    "a guided tour in a throw-away profile", RunDemo};

}  // namespace mivora
