// The tour's portal session: sign-in with the demo account, its cached token
// used by a second mivora process, and the imagery metadata of a style with
// the machine's imagery token.
#include <algorithm>
#include <chrono>

#include "demo_child.h"
#include "demo_steps.h"
#include "portal/token_service.h"

namespace mivora::demo {
namespace {

constexpr char kTokenPath[] = "/sharing/generateToken";
constexpr auto kChildPatience = std::chrono::seconds(30);

StepResult SignIn(Tour& tour) {
  const zyvo::portal::PortalAccount& account = zyvo::portal::kDemoAccount;
  const CommandRun run = tour.Run(kSignInCommand, {"--user", account.userName, "--password-stdin"},
                                  account.password + "\n");
  if (!run.ok()) return Failed(run.Why());
  // The command says so when the session could not be kept for later commands.
  if (!run.errors.empty()) return Failed(run.Why());
  return Done(run.FirstLine() + "; the token is cached in the user hive");
}

// A second process knows only what the first one left in the registry: its
// portal query succeeds without asking the token service for a new token.
StepResult ReuseTokenInChild(Tour& tour, DemoSite& site) {
  const std::size_t tokenRequests = site.RequestsFor(kTokenPath);
  ChildProcess child(MivoraProgram(), {"groups"});
  if (!child.started()) return Failed("could not start " + MivoraProgram());
  const std::optional<int> exitCode = child.Wait(kChildPatience);
  const std::string process = "process " + std::to_string(child.pid());
  tour.Log("$ mivora groups (" + process + ")\n" + child.output());
  if (exitCode != 0) return Failed("the child mivora groups did not succeed");
  // One line a group: its identifier, a tab and its name.
  const std::size_t groups = static_cast<std::size_t>(std::count(child.output().begin(), child.output().end(), '\t'));
  if (groups != site.publishing->groups().size())
    return Failed("the child listed " + std::to_string(groups) + " groups");
  const std::size_t newRequests = site.RequestsFor(kTokenPath) - tokenRequests;
  if (newRequests != 0) return Failed("the child asked for " + std::to_string(newRequests) + " new tokens");
  return Done("a child \"mivora groups\" (" + process + ") listed " + std::to_string(groups) +
              " groups with the cached token: 0 new token requests");
}

StepResult ImageryMetadata(Tour& tour, DemoSite& site) {
  const CommandRun set = tour.Run(kImageryCommand, {"set-token"}, site.imageryToken + "\n");
  if (!set.ok()) return Failed(set.Why());
  const CommandRun run = tour.Run(kImageryCommand, {"Road"});
  if (!run.ok()) return Failed(run.Why());
  const std::string image = run.Field("image ");
  const std::string tiles = site.HttpsUrl("/imagery/tiles/Road/");
  if (image.compare(0, tiles.size(), tiles) != 0) return Failed("the image address is \"" + image + "\"");
  return Done("the machine's imagery token stored as \"mivora imagery set-token\" does; Road tiles at " + tiles +
              "..., valid until " + run.Field("expires "));
}

}  // namespace

void SessionSteps(Tour& tour, DemoSite& site) {
  tour.Step("Sign in as the demo account", [&] { return SignIn(tour); });
  tour.Step("Reuse the token in a second process", [&] { return ReuseTokenInChild(tour, site); });
  tour.Step("Imagery metadata of the Road style", [&] { return ImageryMetadata(tour, site); });
}

}  // namespace mivora::demo
