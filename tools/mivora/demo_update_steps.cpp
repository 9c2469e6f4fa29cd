// The tour's updates: the installed products' updates on the emulator's
// update site, checked and listed through the MivoraUpdater class, and one
// downloaded by the updates dialog in a second mivora process.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/cli.h"
#include "demo_child.h"
#include "demo_steps.h"
#include "files/path_tests.h"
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

constexpr auto kScriptPatience = std::chrono::seconds(60);
// With --dialogs the user at the display chooses.
constexpr auto kUserPatience = std::chrono::minutes(10);

// The tour's user of the updates dialog: checks the first update and has it
// downloaded for installation.
constexpr char kUpdatesScript[] =
    "dialog 255\n"
    "  check 254 0\n"
    "  click 266\n"
    "end\n";

// The files of the download run: what the run folders below the temporary
// folder's MivoraUpdates hold, by path.
std::vector<std::filesystem::path> DownloadedFiles(const DemoSite& site) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site.profile.Path("tmp/MivoraUpdates"), error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

// The listed update whose installer the file is: the same product folder and file name.
const ListedUpdate* UpdateOf(const std::filesystem::path& file, const std::vector<ListedUpdate>& updates) {
  for (const ListedUpdate& update : updates)
    if (file.parent_path().filename() == update.product &&
        file.filename() == std::filesystem::path(update.location).filename())
      return &update;
  return nullptr;
}

// The updates dialog in a child "mivora updates show", with the tour's script
// as its user (or, with --dialogs, the user at the display), so that the
// dialog's own download run does the work. What the dialog and its script
// did goes to the step's log.
StepResult DownloadUpdate(Tour& tour, DemoSite& site, const std::vector<ListedUpdate>& updates) {
  if (updates.empty()) return Failed("there is no listed update to download");
  const std::string script = site.profile.Path("updates-dialog.script");
  const std::string record = site.profile.Path("updates-dialog.record");
  std::ofstream(script) << kUpdatesScript;
  ChildProcess::Environment environment;
  if (!site.dialogs) environment = {{"ZYVO_UI", "scripted"}, {"ZYVO_UI_SCRIPT", script}, {"ZYVO_UI_RECORD", record}};
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child(MivoraProgram(), {"updates", "show"}, environment);
  if (!child.started()) return Failed("could not start " + MivoraProgram());
  const std::optional<int> exitCode = child.Wait(site.dialogs ? kUserPatience : kScriptPatience);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  tour.Log("$ mivora updates show\n" + child.output() + zyvo::files::ReadWholeFile(record).value_or(""));
  if (site.dialogs && exitCode == kExitCancelled) return Skipped("the updates dialog was closed without a download");
  if (exitCode != kExitOk) return Failed("mivora updates show did not end with a download");
  const std::vector<std::filesystem::path> files = DownloadedFiles(site);
  long long bytes = 0;
  for (const std::filesystem::path& file : files) {
    const ListedUpdate* update = UpdateOf(file, updates);
    if (!update || !SameContents(SiteFile(site, update->location), file))
      return Failed(file.string() + " is no listed update's installer");
    bytes += update->size;
  }
  if (files.empty() && site.dialogs) return Skipped("nothing was downloaded for installation");
  if (files.empty() || (!site.dialogs && (files.size() != 1 || UpdateOf(files[0], updates) != &updates.front())))
    return Failed(std::to_string(files.size()) + " files downloaded");
  const std::string what =
      site.dialogs ? std::to_string(files.size()) + " updates" : "\"" + updates.front().title + "\"";
  const std::string runFolder = files[0].parent_path().parent_path().string();
  return Done(what + " downloaded by the updates dialog of a child \"mivora updates show\"" +
              (site.dialogs ? std::string() : " (a script checked it and clicked \"Download and Install Updates\")") +
              ": " + Bytes(bytes) + " in " + Seconds(seconds) + " into " + runFolder);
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
