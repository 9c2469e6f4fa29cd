// The tour's updates: the installed products' updates on the emulator's
// update site, checked and listed through the MivoraUpdater class, and the
// first one downloaded from the location its packet names.
#include <chrono>
#include <filesystem>
#include <sstream>

#include "demo_steps.h"
#include "portal/update_site.h"

namespace mivora::demo {
namespace {

// One line of "mivora updates list": key, product, title, type, size, location.
struct ListedUpdate {
  std::string product, title, location;
  long long size = -1;
};

std::vector<ListedUpdate> ListedUpdates(const CommandRun& run) {
  std::vector<ListedUpdate> updates;
  for (const std::string& line : run.Lines()) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields.size() != 6) continue;
    ListedUpdate update{fields[1], fields[2], fields[5]};
    update.size = std::stoll(fields[4]);
    updates.push_back(update);
  }
  return updates;
}

// The site's file that an address of the emulator names.
std::filesystem::path SiteFile(const DemoSite& site, const std::string& url) {
  const std::string root = site.portal.HttpUrl();
  if (url.compare(0, root.size(), root) != 0) return {};
  return site.portal.SiteFolder() / url.substr(root.size() + 1);
}

StepResult CheckForUpdates(Tour& tour) {
  const CommandRun run = tour.Run(kUpdatesCommand, {"check"});
  if (!run.ok()) return Failed(run.Why());
  if (run.output != "updates available\n") return Failed("the updater says \"" + run.FirstLine() + "\"");
  return Done("updates available for the installed products");
}

StepResult ListUpdates(Tour& tour, std::vector<ListedUpdate>& updates) {
  const CommandRun run = tour.Run(kUpdatesCommand, {"list"});
  if (!run.ok()) return Failed(run.Why());
  updates = ListedUpdates(run);
  if (updates.empty()) return Failed("the updater lists no update");
  std::string titles;
  long long bytes = 0;
  for (const ListedUpdate& update : updates) {
    titles += (titles.empty() ? "" : ", ") + update.title;
    bytes += update.size;
  }
  return Done(std::to_string(updates.size()) + " updates (" + titles + "), " + Bytes(bytes) + " in all");
}

// The first listed update's installer, fetched from its packet's download
// location by the Downloader, below the temporary folder's MivoraUpdates.
StepResult DownloadUpdate(Tour& tour, DemoSite& site, const std::vector<ListedUpdate>& updates) {
  if (updates.empty()) return Failed("there is no listed update to download");
  const ListedUpdate& update = updates.front();
  const std::filesystem::path target = std::filesystem::path(site.profile.Path("tmp/MivoraUpdates")) /
                                       update.product / std::filesystem::path(update.location).filename();
  std::filesystem::create_directories(target.parent_path());
  const auto start = std::chrono::steady_clock::now();
  const CommandRun run = tour.Run(kDownloadCommand, {update.location, target.string(), "--agent",
                                                     "Mivora Update Downloader", "--size", std::to_string(update.size)});
  if (!run.ok()) return Failed(run.Why());
  if (!SameContents(SiteFile(site, update.location), target))
    return Failed(target.string() + " differs from the update site's installer");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return Done("\"" + update.title + "\": " + Bytes(update.size) + " in " + Seconds(seconds) + " from its packet's location into " +
              target.string() + " (the updater's packet, fetched by the Downloader)");
}

}  // namespace

void UpdateSteps(Tour& tour, DemoSite& site) {
  zyvo::portal::AddSampleUpdateSite(site.portal);
  std::vector<ListedUpdate> updates;
  tour.Step("Check for updates", [&] { return CheckForUpdates(tour); });
  tour.Step("List the updates", [&] { return ListUpdates(tour, updates); });
  tour.Step("Download an update", [&] { return DownloadUpdate(tour, site, updates); });
}

}  // namespace mivora::demo
