// The tour's packages: a package info that the emulator serves, recognised
// and read through the PackageHelper class, and a web map fetched through
// the WebMapHelper class.
#include <filesystem>
#include <fstream>

#include "demo_steps.h"
#include "files/path_tests.h"

namespace mivora::demo {
namespace {

constexpr char kPackageName[] = "Roads 2010";
constexpr char kPackageId[] = "3f2a9c1e5b7d4e60a1b2c3d4e5f60718";
constexpr char kPackageSize[] = "48213";

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A package info in the emulator's site; its address.
std::string ServePackageInfo(const DemoSite& site) {
  WriteText(site.portal.SiteFolder() / "packages" / "roads.pkinfo",
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<pkinfo>\n  <name>") + kPackageName +
                "</name>\n  <id>" + kPackageId + "</id>\n  <type>Layer Package</type>\n" +
                "  <created>1262304000000</created>\n  <size>" + kPackageSize + "</size>\n  <packagelocation>" +
                site.HttpUrl("/packages/roads.lpk") + "</packagelocation>\n</pkinfo>\n");
  return site.HttpUrl("/packages/roads.pkinfo");
}

// A web map item (its data and its description) and the package info naming it.
std::string ServeWebMap(const DemoSite& site) {
  const std::filesystem::path item = site.portal.SiteFolder() / "webmaps" / "items" / "city";
  WriteText(item / "data", "{\"operationalLayers\":[{\"title\":\"Roads 2010\"}],\"version\":\"1.1\"}");
  WriteText(item / "info" / "iteminfo.xml", "<esriItemInfo><title>City</title></esriItemInfo>");
  WriteText(site.portal.SiteFolder() / "webmaps" / "city.pkinfo",
            "<pkinfo><name>City</name><id>city</id><type>Web Map</type><packagelocation>" +
                site.HttpUrl("/webmaps/items/city/data") + "</packagelocation></pkinfo>");
  return site.HttpUrl("/webmaps/city.pkinfo");
}

StepResult ReadPackageInfo(Tour& tour, DemoSite& site) {
  const std::string info = ServePackageInfo(site);
  const CommandRun infoType = tour.Run(kPackageCommand, {"type", info});
  const CommandRun packageType = tour.Run(kPackageCommand, {"type", site.HttpUrl("/packages/roads.lpk")});
  for (const CommandRun* run : {&infoType, &packageType})
    if (!run->ok()) return Failed(run->Why());
  if (infoType.output != "package info\n" || packageType.output != "layer package\n")
    return Failed("the kinds are \"" + infoType.FirstLine() + "\" and \"" + packageType.FirstLine() + "\"");
  const std::pair<const char*, std::string> expected[] = {
      {"name", kPackageName},
      {"id", kPackageId},
      {"size", kPackageSize},
      {"url", site.HttpUrl("/packages/roads.lpk")},
  };
  for (const auto& [item, value] : expected) {
    const CommandRun run = tour.Run(kPackageCommand, {"info", info, item});
    if (!run.ok()) return Failed(run.Why());
    if (run.output != value + "\n") return Failed(std::string("its ") + item + " reads \"" + run.FirstLine() + "\"");
  }
  return Done("roads.pkinfo is a package info, roads.lpk a layer package; it names \"" + std::string(kPackageName) +
              "\" (" + kPackageSize + " bytes, id " + kPackageId + ") at " + site.HttpUrl("/packages/roads.lpk"));
}

StepResult FetchWebMap(Tour& tour, DemoSite& site) {
  const std::string info = ServeWebMap(site);
  const CommandRun check = tour.Run(kWebMapCommand, {info, "--check"});
  if (!check.ok()) return Failed(check.Why());
  if (check.output != "a web map\n") return Failed("the package info is " + check.FirstLine());
  const CommandRun run = tour.Run(kWebMapCommand, {info});
  if (!run.ok()) return Failed(run.Why());
  const std::filesystem::path map = run.Field("web map "), description = run.Field("description ");
  const std::filesystem::path item = site.portal.SiteFolder() / "webmaps" / "items" / "city";
  const bool same = SameContents(map, item / "data") && SameContents(description, item / "info" / "iteminfo.xml");
  const auto mapBytes = static_cast<long long>(zyvo::files::IsFile(map.string()) ? std::filesystem::file_size(map) : 0);
  const auto descriptionBytes = static_cast<long long>(
      zyvo::files::IsFile(description.string()) ? std::filesystem::file_size(description) : 0);
  // The two temporary files are the caller's to remove once read.
  std::error_code ignored;
  std::filesystem::remove(map, ignored);
  std::filesystem::remove(description, ignored);
  if (!same) return Failed("the two files differ from the emulator's web map item");
  return Done("the web map \"City\" (" + Bytes(mapBytes) + ") and its item description (" + Bytes(descriptionBytes) +
              ") in two temporary files, identical to the emulator's");
}

}  // namespace

void PackageSteps(Tour& tour, DemoSite& site) {
  tour.Step("Recognise a package and read its package info", [&] { return ReadPackageInfo(tour, site); });
  tour.Step("Fetch a web map", [&] { return FetchWebMap(tour, site); });
}

}  // namespace mivora::demo
