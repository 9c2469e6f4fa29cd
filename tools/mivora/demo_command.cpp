// mivora demo: a guided tour of the library in a throw-away profile of its
// own, against the portal emulator running inside this process: sign-in, a
// download, an upload with its sharing and the user's queries, and the
// family's file handler and cache manager programs.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "credentials/sign_in_key.h"
#include "demo_package.h"
#include "files/path_tests.h"
#include "folders/known_folders.h"
#include "folders/throwaway_profile.h"
#include "imagery_token_setting.h"
#include "portal/imagery_service.h"
#include "portal/portal_emulator.h"
#include "portal/publishing_service.h"
#include "portal/token_service.h"
#include "portal/update_site.h"
#include "process/message_endpoint.h"
#include "register_libraries.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "sockets/icmp_socket.h"
#include "zyvo/family_programs.h"

extern char** environ;

namespace mivora {

int ListClasses(std::ostream& out);

namespace {

void Step(const char* text) { std::cout << "\n== " << text << "\n"; }

// A file of varied bytes, for the download and upload steps.
std::filesystem::path WriteSample(const std::filesystem::path& file, std::size_t size) {
  std::ofstream out(file, std::ios::binary);
  std::mt19937 random(static_cast<unsigned>(size));
  for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(random()));
  return file;
}

// A package and the package info naming it in the emulator's site, for the
// package steps: a layer package with layers for Corvel 10.0 in its "v10"
// folder and one for older releases beside it.
std::string ServePackage(const zyvo::portal::PortalEmulator& portal) {
  constexpr char kId[] = "3f2a9c1e5b7d4e60a1b2c3d4e5f60718";
  const std::filesystem::path folder = portal.SiteFolder() / "packages";
  std::filesystem::create_directories(folder);
  const std::string info = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<pkinfo>\n  <name>Roads 2010</name>\n"
                           "  <id>") + kId + "</id>\n  <type>Layer Package</type>\n  <created>1262304000000</created>\n";
  WriteStoredZip(folder / "roads.lpk", {{"zyvoinfo/item.pkinfo", info + "</pkinfo>\n"},
                                        {"roads.lyr", "layer for releases before 10.0"},
                                        {"v10/roads.lyr", "roads for 10.0"},
                                        {"v10/labels.lyr", "road labels for 10.0"}});
  std::ofstream(folder / "roads.pkinfo")
      << info << "  <size>" << std::filesystem::file_size(folder / "roads.lpk") << "</size>\n  <packagelocation>"
      << portal.HttpUrl() << "/packages/roads.lpk</packagelocation>\n</pkinfo>\n";
  return portal.HttpUrl() + "/packages/roads.pkinfo";
}

// How often the emulator was asked for the path.
std::size_t RequestsFor(const zyvo::portal::PortalEmulator& portal, const std::string& path) {
  std::size_t count = 0;
  for (const zyvo::portal::RecordedRequest& request : portal.Requests()) count += request.path == path;
  return count;
}

// An imagery token of this run's own, so that the metadata step shows the
// token the administrator's command stored, not the emulator's default.
std::string NewImageryToken() {
  std::random_device random;
  std::string token = "demo-";
  for (int i = 0; i < 16; ++i) token += "0123456789abcdef"[random() % 16];
  return token;
}

bool SameContents(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(x), {}, std::istreambuf_iterator<char>(y), {});
}

// The token service signs in with the demo account's credentials, as
// "mivora signin --user demo --password-stdin" does.
int SignInAsDemo() {
  zyvo::ComPtr<INuboSignOn> signOn;
  HRESULT hr = zyvo::CreateInstance(CLSID_NuboSignOn, &signOn);
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);
  zyvo::Bstr token, referer, message;
  LONG expiration = 0;
  hr = signOn->GetTokenWithCredentials(0, zyvoNuboTokenOptionNubo, zyvo::Bstr(zyvo::portal::kDemoAccount.userName).Get(),
                                       zyvo::Bstr(zyvo::portal::kDemoAccount.password).Get(), token.InOut(),
                                       referer.InOut(), &expiration, message.InOut());
  if (FAILED(hr)) {
    std::cerr << "mivora: " << message.Utf8() << "\n";
    return ReportFailure("signing in", hr);
  }
  std::cout << "signed in as " << zyvo::portal::kDemoAccount.userName << "\n";
  return kExitOk;
}

// Whether the shared program files folder (this build's, unless
// ZYVO_COMMON_FILES names another) holds the program.
bool FamilyProgramInstalled(const char* program) {
  return zyvo::files::IsFile(zyvo::folders::CommonFiles() + program);
}

// The family's file handler makes the user's .kml files the family's, and
// puts back what they were.
int ShowKmlAssociation() {
  for (const char* action : {"status", "register", "unregister"}) {
    std::cout << "mivora kml " << action << ": " << std::flush;
    if (const int code = kKmlCommand.run({action}); code != kExitOk) return code;
  }
  return kExitOk;
}

// A cache folder of a short-lived process, deleted by the family's cache
// manager once that process has ended; then the manager is ended too.
int ShowCacheDeletion(const zyvo::folders::ThrowawayProfile& profile) {
  const std::filesystem::path folder = profile.Path("tmp/demo-cache");
  std::filesystem::create_directories(folder / "tiles");
  std::ofstream(folder / "tiles" / "0.png") << "cached";
  char sleepProgram[] = "/bin/sleep";
  char seconds[] = "2";
  char* const argv[] = {sleepProgram, seconds, nullptr};
  pid_t user = 0;
  if (posix_spawn(&user, sleepProgram, nullptr, nullptr, argv, environ) != 0)
    return ReportFailure("starting a process that uses the cache", E_FAIL);
  std::cout << "process " << user << " uses " << folder.string() << " for two seconds\n";
  const int code = kCacheCommand.run({"register", folder.string(), std::to_string(user)});
  if (code == kExitOk)
    std::cout << "while the process runs, the folder " << (std::filesystem::exists(folder) ? "stays" : "is GONE") << "\n";
  waitpid(user, nullptr, 0);
  if (code != kExitOk) return code;
  const auto ended = std::chrono::steady_clock::now();
  while (std::filesystem::exists(folder) && std::chrono::steady_clock::now() - ended < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (std::filesystem::exists(folder)) {
    std::cerr << "mivora: the cache manager did not delete the folder\n";
    return kExitFailed;
  }
  std::cout << "process " << user << " ended, and the cache manager deleted the folder\n";
  if (const auto manager = zyvo::process::FindEndpoint(zyvo::family::kCacheManagerClass,
                                                       zyvo::family::kCacheManagerTitle)) {
    kill(manager->ownerProcess, SIGTERM);
    std::cout << "ended the cache manager (process " << manager->ownerProcess << ")\n";
  }
  return kExitOk;
}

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

  Step("Starting the portal emulator on loopback");
  zyvo::portal::PortalOptions options;
  options.root = profile.Path("portal");
  zyvo::portal::PortalEmulator portal(options);
  const auto publishing = zyvo::portal::AddPublishingService(portal, zyvo::portal::AddTokenService(portal));
  const std::string imageryToken = NewImageryToken();
  zyvo::portal::AddImageryService(portal, imageryToken);
  std::string error;
  if (!portal.Start(error)) {
    std::cerr << "mivora: the portal emulator did not start: " << error << "\n";
    return kExitFailed;
  }
  profile.Set("SSL_CERT_FILE", portal.CaFile().string());
  zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
      .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(portal.ServiceListUrl()));
  std::cout << "listening at " << portal.HttpUrl() << " and " << portal.HttpsUrl() << "\n"
            << "HomeServerURIFile = " << portal.ServiceListUrl() << "\n";

  Step("The service addresses, from the emulator's list");
  if (const int code = kUriCommand.run({}); code != kExitOk) return code;

  Step("Signing in to the portal as the emulator's demo account");
  if (const int code = SignInAsDemo(); code != kExitOk) return code;
  if (const int code = kTokenCommand.run({}); code != kExitOk) return code;

  Step("Setting the machine's imagery token, as \"mivora imagery set-token\" does");
  hr = StoreImageryTokenSetting(imageryToken);
  if (FAILED(hr)) return ReportFailure("storing the imagery token", hr);
  std::cout << "stored protected in the profile's machine hive\n";

  Step("The imagery metadata of the Road style, with the stored token");
  if (const int code = kImageryCommand.run({"Road"}); code != kExitOk) return code;

  Step("Downloading a file over HTTPS through the Downloader class");
  const std::filesystem::path source = WriteSample(portal.SiteFolder() / "sample.bin", 8u << 20);
  const std::string target = profile.Path("tmp/sample.bin");
  // Throttled, so the transfer runs long enough to report its progress.
  if (const int code = kDownloadCommand.run({portal.HttpsUrl() + "/sample.bin?fault_rate=4000000", target});
      code != kExitOk)
    return code;
  std::cout << (SameContents(source, target) ? "the download is identical to the emulator's file\n"
                                             : "the download DIFFERS from the emulator's file\n");

  Step("Reading a package info that the emulator serves, through the PackageHelper class");
  const std::string packageInfo = ServePackage(portal);
  std::cout << packageInfo << "\n";
  if (const int code = kPackageCommand.run({"type", packageInfo}); code != kExitOk) return code;
  for (const char* item : {"name", "id", "version", "type", "created", "size", "url"}) {
    std::cout << item << std::string(9 - std::string(item).size(), ' ') << std::flush;
    if (const int code = kPackageCommand.run({"info", packageInfo, item}); code != kExitOk) return code;
  }

  Step("Unpacking the package it names for Corvel 10.0, an installed product");
  if (const int code = kProductsCommand.run({"add", "1", "10.0", profile.Path("products/1")}); code != kExitOk)
    return code;
  const std::size_t infoReadsBefore = RequestsFor(portal, "/packages/roads.pkinfo");
  if (const int code = kPackageCommand.run({"unpack", packageInfo, "--target", "corvel"}); code != kExitOk) return code;

  Step("Opening it again: the package cache knows its folder");
  if (const int code = kPackageCommand.run({"unpack", packageInfo, "--target", "corvel"}); code != kExitOk) return code;
  std::cout << "requests for the package: " << RequestsFor(portal, "/packages/roads.lpk")
            << "; for its package info during the two unpackings: "
            << RequestsFor(portal, "/packages/roads.pkinfo") - infoReadsBefore << "\n";

  Step("Pinging the service list's ping address through the ConnectionTest class");
  if (!zyvo::sockets::IcmpSocket::Open()) {
    std::cout << "skipped: this system allows no ICMP socket (raw sockets need CAP_NET_RAW, ICMP datagram\n"
                 "sockets a group within net.ipv4.ping_group_range)\n";
  } else if (const int code = kPingCommand.run({}); code != kExitOk) {
    return code;
  }

  Step("Measuring the download speed with the service list's speed test resource");
  if (const int code = kSpeedTestCommand.run({}); code != kExitOk) return code;

  Step("Testing that the emulator's address can be reached");
  if (const int code = kUrlTestCommand.run({portal.HttpUrl() + "/"}); code != kExitOk) return code;

  Step("Listing the updates of two installed products from the emulator's update site");
  zyvo::portal::AddSampleUpdateSite(portal);
  for (const char* code : {"1", "3"})
    if (const int result = kProductsCommand.run({"add", code, "10.0", profile.Path(std::string("products/") + code)});
        result != kExitOk)
      return result;
  if (const int code = kUpdatesCommand.run({"check"}); code != kExitOk) return code;
  if (const int code = kUpdatesCommand.run({"list"}); code != kExitOk) return code;

  Step("Uploading a layer package to the demo user's content through the NubisUploader class");
  const std::string package = WriteSample(profile.Path("tmp/Demo Roads.lpk"), 6u << 20).string();
  // The emulator reads the upload slowly, so that its progress is reported.
  portal.SetUploadRate(3000000);
  if (const int code = kUploadCommand.run({package, "--type", "layer-package", "--tags", "roads,demo",
                                           "--summary", "Roads of the demo", "--extent", "-10.5,35,30,71.25"});
      code != kExitOk)
    return code;
  portal.SetUploadRate(0);
  const std::vector<zyvo::portal::PortalItem> items = publishing->Items(zyvo::portal::kDemoAccount.userName);
  if (items.empty()) return ReportFailure("finding the uploaded item in the emulator", E_FAIL);
  std::cout << "the emulator keeps \"" << items.back().title << "\" (" << items.back().fileBytes << " bytes, type "
            << items.back().type << ")\n";

  Step("Sharing the item with everyone and the group g1");
  if (const int code = kShareCommand.run({items.back().id, "--everyone", "--groups", "g1"}); code != kExitOk)
    return code;

  Step("The user's tags, groups and storage quota");
  for (const Command* query : {&kTagsCommand, &kGroupsCommand, &kQuotaCommand})
    if (const int code = query->run({}); code != kExitOk) return code;

  Step("The KML file association, made and undone by the file handler program");
  if (!FamilyProgramInstalled(zyvo::family::kFileHandlerProgram)) {
    std::cout << "skipped: no file handler program in " << zyvo::folders::CommonFiles() << "\n";
  } else if (const int code = ShowKmlAssociation(); code != kExitOk) {
    return code;
  }

  Step("Handing a cache folder to the cache manager program");
  if (!FamilyProgramInstalled(zyvo::family::kCacheManagerProgram)) {
    std::cout << "skipped: no cache manager program in " << zyvo::folders::CommonFiles() << "\n";
  } else if (const int code = ShowCacheDeletion(profile); code != kExitOk) {
    return code;
  }

  Step("Removing the registration again");
  hr = InstallLibraries(false, false);
  if (FAILED(hr)) return ReportFailure("unregistration", hr);
  std::cout << "unregistered\n";
  return kExitOk;
}

}  // namespace

const Command kDemoCommand = {"demo",
                              "usage: mivora demo [--keep]\n  A tour of the library in a throw-away profile of its "
                              "own, against the portal emulator (--keep: leave the profile's folder in place).\n",
                              "a guided tour in a throw-away profile", RunDemo};

}  // namespace mivora
