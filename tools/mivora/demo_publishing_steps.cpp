// The tour's publishing: a layer package uploaded with a thumbnail to the
// demo user's content, shared, and the user's tags, groups and storage
// quota read back; each checked against what the emulator keeps.
#include <chrono>
#include <cstdio>
#include <fstream>

#include "demo_steps.h"
#include "portal/sample_file.h"
#include "portal/token_service.h"

namespace mivora::demo {
namespace {

// 6 times 1,048,576, which is 6,291,456 bytes; the emulator must report exactly this number after
// the upload.
constexpr std::size_t kPackageBytes = 6u << 20;
// The emulator reads the upload this slowly, so that its progress is reported.
constexpr std::uint64_t kUploadRate = 3000000;

// An 8 by 8 picture in PNG, the item's thumbnail.
constexpr char kThumbnail[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x08\x00\x00\x00\x08"
    "\x08\x02\x00\x00\x00\x4b\x6d\x29\xdc\x00\x00\x00\x11\x49\x44\x41\x54\x78\xda\x63\xd0\xc8\x5b\x85"
    "\x15\x31\x0c\x2d\x09\x00\x22\x19\x50\x01\x9a\xf0\xdb\x07\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
    "\x60\x82";
// Leaves out the null that ends the literal. The length has to come from sizeof, because the
// picture itself holds zero bytes, at which strlen would stop.
constexpr std::size_t kThumbnailBytes = sizeof kThumbnail - 1;

// Looks through the demo user's items in the emulator and returns a copy of the one with this
// identifier, or nothing. A later change in the emulator does not show in the copy, so callers ask
// again after each command.
std::optional<zyvo::portal::PortalItem> Item(const DemoSite& site, const std::string& id) {
  for (const zyvo::portal::PortalItem& item : site.publishing->Items(zyvo::portal::kDemoAccount.userName))
    if (item.id == id) return item;
  return std::nullopt;
}

// Writes a package and a thumbnail into the profile, uploads them by the command, and then checks
// the received sizes in the emulator rather than trusting the command's own report.
StepResult Upload(Tour& tour, DemoSite& site) {
  const std::string package = site.profile.Path("tmp/Demo Roads.lpk");
  const std::string thumbnail = site.profile.Path("tmp/Demo Roads.png");
  zyvo::portal::WriteSampleFile(package, kPackageBytes);
  std::ofstream(thumbnail, std::ios::binary).write(kThumbnail, kThumbnailBytes);
  std::vector<std::string> words = {package,     "--type",      "layer-package",     "--tags",
                                    "roads,demo", "--summary",   "Roads of the demo", "--thumbnail",
                                    thumbnail,   "--extent",    "-10.5,35,30,71.25"};
  if (site.dialogs) words.push_back("--dialog");
  // Slowed for this one command only. The rate is set back to 0 before the result is examined, so
  // that no early return can leave it in force for later steps.
  site.portal.SetUploadRate(kUploadRate);
  const auto start = std::chrono::steady_clock::now();
  const CommandRun run = tour.Run(kUploadCommand, words);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  site.portal.SetUploadRate(0);
  if (!run.ok()) return Failed(run.Why());
  // The sharing step works on this identifier, so it is stored as soon as the command has
  // succeeded, before the emulator is asked about the item.
  site.itemId = run.Field("item ");
  const std::optional<zyvo::portal::PortalItem> item = Item(site, site.itemId);
  if (!item) return Failed("the emulator has no item " + site.itemId);
  // The thumbnail is checked beside the package, since the upload could succeed without it.
  if (item->fileBytes != kPackageBytes || item->thumbnailBytes != kThumbnailBytes)
    return Failed("the emulator received " + Bytes(item->fileBytes) + " and a thumbnail of " +
                  Bytes(item->thumbnailBytes));
  return Done("item " + site.itemId + " \"" + item->title + "\": " + Bytes(item->fileBytes) + " and a thumbnail of " +
              Bytes(item->thumbnailBytes) + " in " + Seconds(seconds) + " (" +
              Rate(item->fileBytes, seconds) + ")");
}

// Needs the identifier left by the upload, and fails at once without running the command when
// there is none.
StepResult Share(Tour& tour, DemoSite& site) {
  if (site.itemId.empty()) return Failed("there is no uploaded item to share");
  const CommandRun run = tour.Run(kShareCommand, {site.itemId, "--everyone", "--groups", "g1"});
  if (!run.ok()) return Failed(run.Why());
  const std::optional<zyvo::portal::PortalItem> item = Item(site, site.itemId);
  // The group list must be exactly g1: a missing group fails, and so does an additional one. The
  // item is tested first, because it must not be read when the emulator has none.
  if (!item || !item->sharedWithEveryone || item->sharedWithGroups != std::vector<std::string>{"g1"})
    return Failed("the emulator does not show the item shared with everyone and g1");
  return Done("item " + site.itemId + " shared with everyone and the group g1");
}

// The user's tags, groups and quota, which must agree with the emulator's
// account: the tags of the upload, its groups, the quota less the upload.
StepResult UserQueries(Tour& tour, DemoSite& site) {
  const CommandRun tags = tour.Run(kTagsCommand, {});
  const CommandRun groups = tour.Run(kGroupsCommand, {});
  const CommandRun quota = tour.Run(kQuotaCommand, {});
  // All three commands have run by now; the first one that failed, in this order, gives the
  // reason.
  for (const CommandRun* run : {&tags, &groups, &quota})
    if (!run->ok()) return Failed(run->Why());
  std::string tagList;
  // The separator goes before every tag but the first, so the lines roads and demo become "roads,
  // demo". The comparison below also fixes their order.
  for (const std::string& tag : tags.Lines()) tagList += (tagList.empty() ? "" : ", ") + tag;
  if (tagList != "roads, demo") return Failed("the tags are \"" + tagList + "\"");
  std::string groupList;
  for (const std::string& line : groups.Lines()) {
    const std::size_t tab = line.find('\t');
    // Keeps what follows the tab, which is the group's name; a line without a tab is taken whole.
    groupList += (groupList.empty() ? "" : ", ") + (tab == std::string::npos ? line : line.substr(tab + 1));
  }
  // Only the number of groups is compared with the emulator; the names serve the message.
  if (groups.Lines().size() != site.publishing->groups().size()) return Failed("the groups are " + groupList);
  // Both stay at -1 when the output does not have the expected form, so that unread numbers do not
  // pass for a real quota.
  long long total = -1, available = -1;
  std::sscanf(quota.output.c_str(), "quota %lld bytes, available %lld bytes", &total, &available);
  const long long usage = static_cast<long long>(site.publishing->items().Usage(zyvo::portal::kDemoAccount.userName));
  // With a quota of 100 and a usage of 6, for example, available must read 94. The usage is taken
  // from the emulator, so it covers whatever the user has stored there, not just a fixed package
  // size.
  if (total != static_cast<long long>(site.publishing->storageQuota()) || available != total - usage)
    return Failed("the quota reads \"" + quota.FirstLine() + "\"");
  return Done(std::to_string(tags.Lines().size()) + " tags (" + tagList + "), " +
              std::to_string(groups.Lines().size()) + " groups (" + groupList +
              "), quota " + Bytes(total) + " with " + Bytes(available) + " available");
}

}  // namespace

// Sharing needs the uploaded item, and the last step expects the upload's tags and its share of
// the quota, so the upload has to come first.
void PublishingSteps(Tour& tour, DemoSite& site) {
  tour.Step("Upload a layer package with a thumbnail", [&] { return Upload(tour, site); });
  tour.Step("Share the item", [&] { return Share(tour, site); });
  tour.Step("List the user's tags, groups and quota", [&] { return UserQueries(tour, site); });
}

}  // namespace mivora::demo
