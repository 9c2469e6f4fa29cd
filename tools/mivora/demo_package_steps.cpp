// The tour's packages through the PackageHelper class: a package and its
// package info that the emulator serves, recognised and read, the package
// unpacked through the package info's address and opened again from the
// package cache; and a web map fetched through the WebMapHelper class.
#include <filesystem>
#include <fstream>

#include "demo_package.h"
#include "demo_steps.h"
#include "files/path_tests.h"

namespace mivora::demo {
namespace {

constexpr char kPackageName[] = "Roads 2010";
constexpr char kPackageId[] = "3f2a9c1e5b7d4e60a1b2c3d4e5f60718";
constexpr char kPackageInfoPath[] = "/packages/roads.pkinfo";
constexpr char kPackagePath[] = "/packages/roads.lpk";

// Creates the parent folders first, because an output stream does not create them; a file already
// there is replaced.
void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A layer package with layers for Corvel 10.0 in its "v10" folder and one for
// older releases beside it, and the package info naming it, in the
// emulator's site; the package's size.
std::uintmax_t ServePackage(const DemoSite& site) {
  const std::filesystem::path folder = site.portal.SiteFolder() / "packages";
  std::filesystem::create_directories(folder);
  // The closing tag is left out on purpose: the copy inside the archive ends here, while the
  // served copy still gets the size and the address, which can only be added once the archive
  // exists.
  const std::string info = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<pkinfo>\n  <name>") +
                           kPackageName + "</name>\n  <id>" + kPackageId +
                           "</id>\n  <type>Layer Package</type>\n  <created>1262304000000</created>\n";
  WriteStoredZip(folder / "roads.lpk", {{"zyvoinfo/item.pkinfo", info + "</pkinfo>\n"},
                                        {"roads.lyr", "layer for releases before 10.0"},
                                        {"v10/roads.lyr", "roads for 10.0"},
                                        {"v10/labels.lyr", "road labels for 10.0"}});
  // Must follow the writing of the archive, since the size is read from the finished file;
  // file_size throws when there is no such file.
  const std::uintmax_t size = std::filesystem::file_size(folder / "roads.lpk");
  WriteText(folder / "roads.pkinfo", info + "  <size>" + std::to_string(size) + "</size>\n  <packagelocation>" +
                                         site.HttpUrl(kPackagePath) + "</packagelocation>\n</pkinfo>\n");
  return size;
}

// A web map item (its data and its description) and the package info naming it.
std::string ServeWebMap(const DemoSite& site) {
  // The folders under the site mirror the paths of the addresses: the data file here is what the
  // package info names as /webmaps/items/city/data.
  const std::filesystem::path item = site.portal.SiteFolder() / "webmaps" / "items" / "city";
  WriteText(item / "data", "{\"operationalLayers\":[{\"title\":\"Roads 2010\"}],\"version\":\"1.1\"}");
  WriteText(item / "info" / "iteminfo.xml", "<esriItemInfo><title>City</title></esriItemInfo>");
  WriteText(site.portal.SiteFolder() / "webmaps" / "city.pkinfo",
            "<pkinfo><name>City</name><id>city</id><type>Web Map</type><packagelocation>" +
                site.HttpUrl("/webmaps/items/city/data") + "</packagelocation></pkinfo>");
  return site.HttpUrl("/webmaps/city.pkinfo");
}

// Serves the package first, then lets the command tell the kind of both addresses and read four
// items of the package info, and compares the answers with the values that were written into it.
StepResult ReadPackageInfo(Tour& tour, DemoSite& site) {
  const std::string size = std::to_string(ServePackage(site));
  const std::string info = site.HttpUrl(kPackageInfoPath), package = site.HttpUrl(kPackagePath);
  const CommandRun infoType = tour.Run(kPackageCommand, {"type", info});
  const CommandRun packageType = tour.Run(kPackageCommand, {"type", package});
  for (const CommandRun* run : {&infoType, &packageType})
    if (!run->ok()) return Failed(run->Why());
  // The whole output is compared, line end included, so that an extra line or a warning in the
  // output also fails the step.
  if (infoType.output != "package info\n" || packageType.output != "layer package\n")
    return Failed("the kinds are \"" + infoType.FirstLine() + "\" and \"" + packageType.FirstLine() + "\"");
  const std::pair<const char*, std::string> expected[] = {
      {"name", kPackageName},
      {"id", kPackageId},
      {"size", size},
      {"url", package},
  };
  // One command run for each item, stopping at the first that fails or reads differently. The size
  // expected here is that of the archive on disk, turned into text.
  for (const auto& [item, value] : expected) {
    const CommandRun run = tour.Run(kPackageCommand, {"info", info, item});
    if (!run.ok()) return Failed(run.Why());
    if (run.output != value + "\n") return Failed(std::string("its ") + item + " reads \"" + run.FirstLine() + "\"");
  }
  return Done("roads.pkinfo is a package info, roads.lpk a layer package; it names \"" + std::string(kPackageName) +
              "\" (" + size + " bytes, id " + kPackageId + ") at " + package);
}

// One unpacking of the package that the package info names, for Corvel, an
// installed product: the folder and the resources it reports.
struct Unpacking {
  // Kept whole, so that the caller can still ask whether the command succeeded and read further
  // fields, such as the target version.
  CommandRun run;
  std::string folder;
  std::string resources;
};

// Does not judge the result: callers must check run.ok() before they rely on the folder or the
// resources.
Unpacking Unpack(Tour& tour, const DemoSite& site) {
  CommandRun run = tour.Run(kPackageCommand, {"unpack", site.HttpUrl(kPackageInfoPath), "--target", "corvel"});
  // Both fields are read before the run is moved into the result; afterwards it could no longer be
  // relied on to hold its output.
  std::string folder = run.Field("folder: "), resources = run.Field("resources: ");
  return {std::move(run), std::move(folder), std::move(resources)};
}

// Proves the download by the difference between two request counts, taken before and after the
// command. Earlier requests for the same path therefore do not matter: with 1 before and 2 after,
// the command made exactly 1.
StepResult UnpackPackage(Tour& tour, DemoSite& site) {
  const std::size_t downloads = site.RequestsFor(kPackagePath);
  const Unpacking unpacking = Unpack(tour, site);
  if (!unpacking.run.ok()) return Failed(unpacking.run.Why());
  if (!zyvo::files::IsFilledFolder(unpacking.folder)) return Failed("no files in \"" + unpacking.folder + "\"");
  const std::size_t newDownloads = site.RequestsFor(kPackagePath) - downloads;
  if (newDownloads != 1) return Failed("the package was downloaded " + std::to_string(newDownloads) + " times");
  // Remembered only after all checks have passed, so that a filled value tells the reopening step
  // that there is a good unpacking to compare with.
  site.unpackedFolder = unpacking.folder;
  return Done(unpacking.resources + " resources for the target " + unpacking.run.Field("target: ") + " " +
              unpacking.run.Field("target version: ") + " in " + unpacking.folder + ", the package downloaded once");
}

// Runs the same command as the unpacking step and expects the same folder with no further request
// for the package. Only requests for the package path are counted; the package info may be fetched
// again.
StepResult ReopenFromCache(Tour& tour, DemoSite& site) {
  if (site.unpackedFolder.empty()) return Failed("the package was not unpacked");
  const std::size_t downloads = site.RequestsFor(kPackagePath);
  const Unpacking unpacking = Unpack(tour, site);
  if (!unpacking.run.ok()) return Failed(unpacking.run.Why());
  const std::size_t newDownloads = site.RequestsFor(kPackagePath) - downloads;
  // A different folder is reported before a new download, because unpacking again is the more
  // telling failure when both occur.
  if (unpacking.folder != site.unpackedFolder) return Failed("it was unpacked again into " + unpacking.folder);
  if (newDownloads != 0) return Failed("the package was downloaded again");
  return Done("the package cache gave the same folder and " + unpacking.resources +
              " resources: 0 new downloads of the package");
}

// Asks first whether the package info names a web map, then fetches it and compares the two files
// the command reports with those the emulator serves.
StepResult FetchWebMap(Tour& tour, DemoSite& site) {
  const std::string info = ServeWebMap(site);
  const CommandRun check = tour.Run(kWebMapCommand, {info, "--check"});
  if (!check.ok()) return Failed(check.Why());
  if (check.output != "a web map\n") return Failed("the package info is " + check.FirstLine());
  const CommandRun run = tour.Run(kWebMapCommand, {info});
  if (!run.ok()) return Failed(run.Why());
  const std::filesystem::path map = run.Field("web map "), description = run.Field("description ");
  const std::filesystem::path item = site.portal.SiteFolder() / "webmaps" / "items" / "city";
  // Compared now, while the temporary files still exist; the outcome is only acted on after they
  // have been removed.
  const bool same = SameContents(map, item / "data") && SameContents(description, item / "info" / "iteminfo.xml");
  // file_size throws for a missing file, so one that is not there counts as 0 bytes and the step
  // goes on to report the difference instead.
  const auto mapBytes = static_cast<long long>(zyvo::files::IsFile(map.string()) ? std::filesystem::file_size(map) : 0);
  const auto descriptionBytes = static_cast<long long>(
      zyvo::files::IsFile(description.string()) ? std::filesystem::file_size(description) : 0);
  // The two temporary files are the caller's to remove once read.
  std::error_code ignored;
  // Removal comes before the check of the comparison, so that the files go on failure too. The
  // form with an error code does not throw when a file cannot be removed.
  std::filesystem::remove(map, ignored);
  std::filesystem::remove(description, ignored);
  if (!same) return Failed("the two files differ from the emulator's web map item");
  return Done("the web map \"City\" (" + Bytes(mapBytes) + ") and its item description (" + Bytes(descriptionBytes) +
              ") in two temporary files, identical to the emulator's");
}

}  // namespace

// The order matters: the first step puts the package into the emulator's site, the second unpacks
// it and records the folder, and the third compares with that folder. The web map step serves its
// own files and depends on none of them. The outcome of a step is not looked at here, so a failed
// one does not keep the next from running.
void PackageSteps(Tour& tour, DemoSite& site) {
  tour.Step("Recognise a package and read its package info", [&] { return ReadPackageInfo(tour, site); });
  tour.Step("Unpack it through its package info URL", [&] { return UnpackPackage(tour, site); });
  tour.Step("Reopen it from the cache", [&] { return ReopenFromCache(tour, site); });
  tour.Step("Fetch a web map", [&] { return FetchWebMap(tour, site); });
}

}  // namespace mivora::demo
