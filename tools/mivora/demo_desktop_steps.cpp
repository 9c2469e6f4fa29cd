// The tour's desktop: the locale as the ZYVOLocale functions see it, the KML
// association made and undone by the family's file handler program, and a
// cache folder deleted by the family's cache manager program once the process
// that used it has ended.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "demo_child.h"
#include "demo_steps.h"
#include "files/path_tests.h"
#include "folders/known_folders.h"
#include "process/message_endpoint.h"
#include "zyvo/family_programs.h"

namespace mivora::demo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeletionPatience = std::chrono::seconds(5);
constexpr auto kPoll = std::chrono::milliseconds(20);
// How long the folder is watched while its process still runs.
constexpr auto kWatchedWhileRunning = std::chrono::milliseconds(300);

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Whether the shared program files folder (this build's, unless
// ZYVO_COMMON_FILES names another) holds the program.
bool FamilyProgramInstalled(const char* program) {
  return zyvo::files::IsFile(zyvo::folders::CommonFiles() + program);
}

StepResult Locale(Tour& tour) {
  const CommandRun run = tour.Run(kLocaleCommand, {});
  if (!run.ok()) return Failed(run.Why());
  const bool rightToLeft = run.Field("IsRightToLeft ") == "true";
  return Done("user locale " + run.Field("locale (English name) ") + " (" + run.Field("GetLocale ") +
              "), UI language " + run.Field("UI language (English) ") + " (" + run.Field("GetUILocale ") + "), " +
              (rightToLeft ? "right to left" : "left to right"));
}

// The state before, after Register and after Unregister, as IsRegistered
// tells them; the association ends as it began.
StepResult KmlAssociation(Tour& tour) {
  if (!FamilyProgramInstalled(zyvo::family::kFileHandlerProgram))
    return Skipped("no file handler program in " + zyvo::folders::CommonFiles());
  std::vector<std::string> states;
  for (const char* action : {"status", "register", "unregister"}) {
    const CommandRun run = tour.Run(kKmlCommand, {action});
    if (!run.ok()) return Failed(run.Why());
    states.push_back(run.FirstLine());
  }
  if (states[1] != "registered" || states[2] != "not registered")
    return Failed("the states were " + states[0] + ", " + states[1] + ", " + states[2]);
  return Done(states[0] + " -> registered by the file handler -> not registered again");
}

struct Stopping {
  bool stopped;
  std::string text;
};

// Ends the cache manager that the class started, once its work is done, and
// waits until it has gone.
Stopping StopCacheManager() {
  const auto manager =
      zyvo::process::FindEndpoint(zyvo::family::kCacheManagerClass, zyvo::family::kCacheManagerTitle);
  if (!manager) return {true, "no cache manager runs any more"};
  const int pid = manager->ownerProcess;
  kill(pid, SIGTERM);
  const auto start = Clock::now();
  while (kill(pid, 0) == 0 && Clock::now() - start < kDeletionPatience) std::this_thread::sleep_for(kPoll);
  const bool stopped = kill(pid, 0) != 0;
  return {stopped, "the cache manager (process " + std::to_string(pid) + ") " + (stopped ? "stopped" : "did not stop")};
}

StepResult CacheDeletion(Tour& tour, DemoSite& site) {
  if (!FamilyProgramInstalled(zyvo::family::kCacheManagerProgram))
    return Skipped("no cache manager program in " + zyvo::folders::CommonFiles());
  const std::filesystem::path folder = site.profile.Path("tmp/demo-cache");
  std::filesystem::create_directories(folder / "tiles");
  for (const char* tile : {"tiles/0.png", "tiles/1.png"}) std::ofstream(folder / tile) << "cached";
  // The process that uses the cache runs until the tour ends it.
  ChildProcess user("/bin/sleep", {"60"});
  if (!user.started()) return Failed("could not start a process that uses the cache");
  const CommandRun run = tour.Run(kCacheCommand, {"register", folder.string(), std::to_string(user.pid())});
  std::this_thread::sleep_for(kWatchedWhileRunning);
  const bool keptWhileRunning = std::filesystem::exists(folder);
  user.End();
  const auto ended = Clock::now();
  while (run.ok() && std::filesystem::exists(folder) && Clock::now() - ended < kDeletionPatience)
    std::this_thread::sleep_for(kPoll);
  const double afterEnd = SecondsSince(ended);
  const Stopping manager = StopCacheManager();
  if (!run.ok()) return Failed(run.Why());
  if (!keptWhileRunning) return Failed("the folder went while its process still ran");
  if (std::filesystem::exists(folder)) return Failed("the cache manager did not delete the folder; " + manager.text);
  if (!manager.stopped) return Failed(manager.text);
  return Done("the folder of process " + std::to_string(user.pid()) + " stayed while it ran and was deleted " +
              Seconds(afterEnd) + " after it ended; " + manager.text);
}

}  // namespace

void DesktopSteps(Tour& tour, DemoSite& site) {
  tour.Step("Print the locale", [&] { return Locale(tour); });
  tour.Step("Register and query the KML association", [&] { return KmlAssociation(tour); });
  tour.Step("Hand a cache folder to the cache manager", [&] { return CacheDeletion(tour, site); });
}

}  // namespace mivora::demo
