// mivora updates as a user runs it: separate processes against
// mivora-portal's sample update site, with products registered by mivora
// products add, the library registered in the throw-away profile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "portal_program.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "folders/known_folders.h"
#include "temp_profile.h"
#include "updates/exclusion_list.h"

namespace mivora::updates::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;

// Runs the mivora program as child processes in a throw-away profile and judges them by exit code,
// output and the files and registry values they leave. SetUp registers the library, waits until
// the portal program has written its addresses, points the profile at that portal's service list
// and adds products 1 and 3. Tests then change the registry, the site files or the environment,
// and the next child process picks the change up. Runs are headless until a ScriptedRun puts a
// scripted user into the environment, where it stays until replaced.
class UpdatesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    profile.Set("ZYVO_UI", "headless");
    ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);
    // The portal's addresses are known only once this file exists, so the lines that read ready_
    // must follow. An empty map means the portal did not start in time.
    ready_ = program.WaitForReadyFile(profile.Path("portal.ready"));
    ASSERT_FALSE(ready_.empty()) << "mivora-portal did not start";
    // Lets the child processes accept the certificate the portal serves.
    profile.Set("SSL_CERT_FILE", ready_["ca"]);
    UseServiceList(ready_["urilist"]);
    // These codes are Corvel and Lectum, as the listings below show.
    for (const char* code : {"1", "3"})
      ASSERT_EQ(Mivora({"products", "add", code, "10.0", profile.Path(std::string("products/") + code)}).exitCode, 0);
  }

  static ProgramResult Mivora(const std::vector<std::string>& words) { return RunProgram(BuildProgram("mivora"), words); }
  // Child processes find the services through this registry value, so a test can redirect them by
  // naming another file.
  static void UseServiceList(const std::string& file) {
    zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn")
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(file));
  }
  std::string Http() { return ready_["http"]; }

  // Must be declared before program, whose arguments are built from its paths. Destruction runs
  // the other way, so the portal object goes before the profile it works in.
  zyvo::testing::TempProfile profile;
  zyvo::testing::PortalProgram program{{"--root", profile.Path("portal"), "--ready-file", profile.Path("portal.ready")}};
  std::map<std::string, std::string> ready_;
};

TEST_F(UpdatesCommand, ListPrintsTheApplicablePacketsOfTheRegisteredProducts) {
  const ProgramResult list = Mivora({"updates", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.output;
  const std::string corvel = Http() + "/update/Corvel/10.0/";
  // The tab-separated columns are key, product, title, type, size in bytes and installer address.
  // In these rows type 0 is a patch, 1 a service pack and 2 a new version.
  EXPECT_EQ(list.output,
            "key1\tMivora Corvel 10.0\tCorvel 10.0 Service Pack 1\t1\t196608\t" + corvel + "setup-10.0_1_0.bin\n"
            "key2\tMivora Corvel 10.1\tCorvel 10.1\t2\t524288\t" + Http() + "/update/Corvel/10.1/setup-10.1_0_0.bin\n"
            "key3\tLectum 10.0\tLectum 10.0 Patch 2\t0\t65536\t" + Http() + "/update/Lectum/10.0/setup-10.0_0_2.bin\n");

  // With service pack 1 installed, its patch is offered instead.
  ASSERT_TRUE(zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, u"Software\\ZYVO\\Corvel10.0\\Updates\\10.0_1_0"));
  // With a product given, the first column is a plain number instead of a key. Type 1 also lets
  // through the patch, whose own type is 0, as the service pack filter covers both.
  const ProgramResult corvelOnly = Mivora({"updates", "list", "--product", "1", "--version", "10.0", "--type", "1"});
  EXPECT_EQ(corvelOnly.exitCode, 0) << corvelOnly.output;
  EXPECT_EQ(corvelOnly.output, "1\tMivora Corvel 10.0\tCorvel 10.0 SP1 Patch 4\t0\t32768\t" + corvel +
                                   "patches/setup-10.0_1_4.bin\n");
}

TEST_F(UpdatesCommand, CheckReportsNoUpdatesForAnExcludedProduct) {
  EXPECT_EQ(Mivora({"updates", "check", "--product", "3"}).output, "updates available\n");
  // The value is 0 and still excludes: that a number is there counts, not what it is.
  ASSERT_EQ(zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kExcludeListKey)).WriteDword(u"Lectum10.0", 0),
            ERROR_SUCCESS);
  const ProgramResult excluded = Mivora({"updates", "check", "--product", "3"});
  EXPECT_EQ(excluded.exitCode, 0) << excluded.output;
  EXPECT_EQ(excluded.output, "no updates\n");
  EXPECT_EQ(Mivora({"updates", "check"}).output, "updates available\n");  // Corvel still has some
  // 9.3 is not registered, which is reported as no updates and not as an error.
  EXPECT_EQ(Mivora({"updates", "check", "--product", "1", "--version", "9.3"}).output, "no updates\n");
  EXPECT_EQ(Mivora({"updates", "list", "--product", "3"}).output, "");
}

TEST_F(UpdatesCommand, AnUnreachableUpdateSiteIsAccessDenied) {
  // The emulator's list with the update address on a port nobody listens on.
  std::ifstream in(ready_["urilist"]);
  std::string list(std::istreambuf_iterator<char>(in), {});
  const std::string update = Http() + "/update/";
  const std::size_t at = list.find(update);
  // Replacing at npos would throw, so a list without the address ends the test here and prints the
  // list.
  ASSERT_NE(at, std::string::npos) << list;
  // Only the update address changes; the rest of the list keeps pointing at the running portal.
  list.replace(at, update.size(), "http://127.0.0.1:9/update/");
  const std::string file = profile.Path("unreachable-uris.xml");
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // child process reads it.
  std::ofstream(file) << list;
  UseServiceList(file);
  for (const char* action : {"check", "list"}) {
    const ProgramResult result = Mivora({"updates", action});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("E_ACCESSDENIED"), std::string::npos) << result.output;
  }
  // The automatic start is silent when there is nothing to offer, but a site that cannot be
  // reached is still reported.
  const ProgramResult automatic = Mivora({"/AutomaticStart"});
  EXPECT_EQ(automatic.exitCode, 1) << automatic.output;
  EXPECT_NE(automatic.output.find("E_ACCESSDENIED"), std::string::npos) << automatic.output;
  const ProgramResult product = Mivora({"updates", "check", "--product", "1"});
  EXPECT_EQ(product.exitCode, 1);
  EXPECT_NE(product.output.find("E_ACCESSDENIED"), std::string::npos) << product.output;
}

// The scripted user of a mivora run: the script in a file, the record in another.
struct ScriptedRun {
  // Must be constructed before the run it is meant for, since a child process takes the settings
  // from its environment. Each instance in a test uses the same two file paths, so a later one
  // overwrites the earlier script.
  ScriptedRun(zyvo::testing::TempProfile& profile, const std::string& script) : record(profile.Path("ui-record")) {
    const std::string file = profile.Path("ui-script");
    std::ofstream(file) << script;
    profile.Set("ZYVO_UI", "scripted");
    profile.Set("ZYVO_UI_SCRIPT", file);
    profile.Set("ZYVO_UI_RECORD", record);
  }
  // A record that does not exist yet reads as an empty string, which lets a caller poll for it.
  std::string Record() const {
    std::ifstream in(record);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string record;
};

// A missing folder gives an empty list, which the watching thread relies on before the first run
// folder exists. Sorting is needed because directory iteration has no defined order.
std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_F(UpdatesCommand, ShowDownloadsTheCheckedUpdatesIntoOneFolderPerProductOfARunFolder) {
  // The service pack's installer comes slowly (the emulator's throttle in
  // its address), so that the run can be watched.
  const std::filesystem::path packet = std::filesystem::path(profile.Path("portal")) / "site/update/Corvel/10.0/10.0_1_0.xml";
  std::ifstream in(packet);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // Closed before the same file is opened again for writing below.
  in.close();
  const std::string location = "<DownloadLocation>setup-10.0_1_0.bin</DownloadLocation>";
  ASSERT_NE(text.find(location), std::string::npos) << text;
  text.replace(text.find(location), location.size(),
               "<DownloadLocation>setup-10.0_1_0.bin?fault_rate=65536</DownloadLocation>");
  std::ofstream(packet) << text;

  const std::filesystem::path base = std::filesystem::path(zyvo::folders::Temporary()) / "MivoraUpdates";
  // Atomic because the test thread and the watcher both use them.
  std::atomic<bool> running{true}, lockSeen{false};
  std::thread watch([&] {
    // Ends at the first sight of a lock file or when the run is over, whichever comes first.
    while (running && !lockSeen) {
      for (const auto& run : Entries(base)) lockSeen = lockSeen || std::filesystem::exists(run / "lock");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // Checks the first two rows, both Corvel, and presses a download button. Lectum's row stays
  // unchecked, so no folder for it may appear.
  const ScriptedRun user(profile, "dialog 255\n  check 254 0\n  check 254 1\n  click 266\nend\n");
  const ProgramResult show = Mivora({"updates", "show"});
  // No fatal assertion may stand between the start of the thread and the join: returning early
  // would destroy a joinable thread and terminate the process.
  running = false;
  watch.join();
  EXPECT_EQ(show.exitCode, 0) << show.output << user.Record();
  EXPECT_TRUE(lockSeen);

  const std::vector<std::filesystem::path> runs = Entries(base);
  ASSERT_EQ(runs.size(), 1u);
  // The exact list also shows that the lock file is gone once the run has ended.
  EXPECT_EQ(Entries(runs[0]), (std::vector<std::filesystem::path>{runs[0] / "Mivora Corvel 10.0", runs[0] / "Mivora Corvel 10.1"}));
  // The query in the download address does not become part of the file name.
  EXPECT_EQ(Entries(runs[0] / "Mivora Corvel 10.0"),
            std::vector<std::filesystem::path>{runs[0] / "Mivora Corvel 10.0" / "setup-10.0_1_0.bin"});
  // Both sizes equal the size column of the listing, so the slow download arrived whole too.
  EXPECT_EQ(std::filesystem::file_size(runs[0] / "Mivora Corvel 10.0" / "setup-10.0_1_0.bin"), 196608u);
  EXPECT_EQ(std::filesystem::file_size(runs[0] / "Mivora Corvel 10.1" / "setup-10.1_0_0.bin"), 524288u);
  EXPECT_NE(user.Record().find("\"dialog\":255,\"caption\":\"Mivora Updater\""), std::string::npos) << user.Record();
}

TEST_F(UpdatesCommand, ShowClosedWithoutADownloadIsNothingDone) {
  const ScriptedRun user(profile, "dialog 255\n  escape\nend\n");
  const ProgramResult show = Mivora({"updates", "show"});
  // Exit code 3 stands for a dialog left without doing anything, apart from 2 for bad usage, which
  // the product option gives below.
  EXPECT_EQ(show.exitCode, 3) << show.output;
  EXPECT_NE(user.Record().find("\"dialog\":255,"), std::string::npos) << user.Record();
  EXPECT_EQ(Mivora({"updates", "show", "--product", "1"}).exitCode, 2);
}

TEST_F(UpdatesCommand, AutomaticStartShowsTheDialogOnlyWhenThereAreUpdates) {
  const ScriptedRun user(profile, "dialog 255\n  escape\nend\n");
  const ProgramResult withUpdates = Mivora({"/AutomaticStart"});
  EXPECT_EQ(withUpdates.exitCode, 3) << withUpdates.output;
  EXPECT_NE(user.Record().find("\"dialog\":255,"), std::string::npos) << user.Record();

  // Both installed products excluded: nothing to show, nothing said.
  std::filesystem::remove(user.record);
  // The earlier record has just been deleted, so a record found after the next run could only come
  // from that run.
  zyvo::RegKey list = zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kExcludeListKey));
  ASSERT_EQ(list.WriteDword(u"Corvel10.0", 0), ERROR_SUCCESS);
  ASSERT_EQ(list.WriteDword(u"Lectum10.0", 0), ERROR_SUCCESS);
  // The script is still in the environment, so a dialog would open and be recorded instead of
  // going unnoticed.
  const ProgramResult without = Mivora({"/AutomaticStart"});
  EXPECT_EQ(without.exitCode, 0);
  EXPECT_EQ(without.output, "");
  EXPECT_FALSE(std::filesystem::exists(user.record)) << user.Record();
  EXPECT_EQ(Mivora({"/AutomaticStart", "now"}).exitCode, 2);
}

// "EnableDownloads" is an administrator's setting of the machine hive: it
// holds for a user who may not write that hive as well. That user is
// another one when the test runs as root (who may write everything), else
// the machine root is made read-only.
TEST_F(UpdatesCommand, EnableDownloadsHoldsForAUserWhoCannotWriteTheMachineHive) {
  ASSERT_EQ(zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, u"Software\\ZYVO\\Mivora Updater\\Settings")
                .WriteDword(u"EnableDownloads", 0),
            ERROR_SUCCESS);
  namespace fs = std::filesystem;
  const fs::path shared = profile.Path("shared");
  fs::create_directories(shared);
  // Open to everyone, because the run may belong to another user who still has to write the record
  // and temporary files.
  fs::permissions(shared, fs::perms::all);
  const ScriptedRun user(profile, "dialog 255\n  check 254 0\n  close\nend\n");
  // Has to follow the constructor, which set its own path. The record is therefore read from the
  // shared folder below and not through Record().
  profile.Set("ZYVO_UI_RECORD", (shared / "record").string());
  const fs::path machine = fs::path(profile.root()) / "machine";
  ProgramResult show;
  if (geteuid() == 0) {
    // The other user may read the whole profile, but write nothing of it
    // beyond a temporary folder of its own.
    profile.Set("TMPDIR", shared.string());
    // Runs after the registry values and the script are written, since files created later would
    // not get these permissions. Folders also need the execute bit to be entered, and the add
    // option keeps the bits already set.
    for (const auto& entry : fs::recursive_directory_iterator(profile.root()))
      fs::permissions(entry.path(), fs::perms::others_read | (entry.is_directory() ? fs::perms::others_exec : fs::perms::none),
                      fs::perm_options::add);
    // The recursive iterator visits what is inside the root but not the root itself.
    fs::permissions(profile.root(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // Clearing the supplementary groups keeps the child from retaining root's group access.
    show = RunProgram("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", BuildProgram("mivora"),
                                  "updates", "show"});
  } else {
    fs::permissions(machine, fs::perms::owner_read | fs::perms::owner_exec);
    show = Mivora({"updates", "show"});
    // Restored at once, so that the profile can be written and removed again.
    fs::permissions(machine, fs::perms::owner_all);
  }
  EXPECT_EQ(show.exitCode, 3) << show.output;
  std::ifstream in(shared / "record");
  const std::string record(std::istreambuf_iterator<char>(in), {});
  // The update is listed and checked, and the download buttons stay disabled.
  EXPECT_NE(record.find("\"text\":\"Mivora Corvel 10.0 - Corvel 10.0 Service Pack 1\",\"data\":1,\"stateImage\":2"),
            std::string::npos)
      << record;
  for (const char* id : {"266", "276"}) {
    // The comma after the number keeps a longer id with the same first digits from matching.
    const std::size_t control = record.find(std::string("{\"id\":") + id + ",");
    ASSERT_NE(control, std::string::npos) << record;
    // Cut at the closing brace, so the enabled flag that is found belongs to this control and not
    // to the next one.
    const std::string fields = record.substr(control, record.find('}', control) - control);
    EXPECT_NE(fields.find("\"enabled\":false"), std::string::npos) << fields;
  }
}

// The user picks automatic checks and unchecks Corvel 10.0 (the first row):
// the Run value names this mivora, and the next listing leaves Corvel out.
// Escape stores nothing and exits 3.
TEST_F(UpdatesCommand, SettingsShowsTheDialogAndOkStoresTheChoices) {
  // In this dialog the rows start checked, so the command that checks a row in the updates dialog
  // unchecks one here. The last click is OK, which stores the choices.
  const ScriptedRun saving(profile, "dialog 258\n  click 249\n  check 252 0\n  click 1\nend\n");
  const ProgramResult saved = Mivora({"updates", "settings"});
  EXPECT_EQ(saved.exitCode, 0) << saved.output;
  // The stored command holds the resolved path, so links in the build path must be resolved before
  // comparing. The quotes keep a path with spaces in one piece.
  const std::string program = std::filesystem::canonical(BuildProgram("mivora")).string();
  const zyvo::RegKey run = zyvo::RegKey::Open(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_EQ(run.ReadString(u"MivoraUpdater"), zyvo::Utf8ToUtf16("\"" + program + "\" /AutomaticStart"));
  EXPECT_TRUE(std::filesystem::exists(profile.Path("home/.config/autostart/MivoraUpdater.desktop")));
  EXPECT_NE(saving.Record().find("{\"dialog\":258,\"caption\":\"Configure Automatic Updates\""), std::string::npos)
      << saving.Record();

  // Ends the scripted user, whose settings would otherwise stay in force for the listing.
  profile.Set("ZYVO_UI", "headless");
  const ProgramResult list = Mivora({"updates", "list"});
  // Lectum moves up to key1, as excluded products take no number.
  EXPECT_EQ(list.output, "key1\tLectum 10.0\tLectum 10.0 Patch 2\t0\t65536\t" + Http() +
                             "/update/Lectum/10.0/setup-10.0_0_2.bin\n");

  // Picks another choice before leaving, so the test shows that Escape discards a change already
  // made in the dialog.
  const ScriptedRun cancelling(profile, "dialog 258\n  click 251\n  escape\nend\n");
  EXPECT_EQ(Mivora({"updates", "settings"}).exitCode, 3);
  EXPECT_TRUE(run.ReadString(u"MivoraUpdater")) << "a cancel removes nothing";

  // At sign-in the desktop starts the entry (gio launch, as a session
  // does): mivora /AutomaticStart finds Lectum's update and shows the
  // updates dialog.
  const ScriptedRun signIn(profile, "dialog 255\n  close\nend\n");
  // The launcher returns without waiting for mivora, so its exit code says only that the start
  // worked.
  const ProgramResult launch =
      RunProgram("gio", {"launch", profile.Path("home/.config/autostart/MivoraUpdater.desktop")});
  ASSERT_EQ(launch.exitCode, 0) << launch.output;
  // Polls for the dialog for up to 30 seconds, 300 rounds of 100 ms. A timeout just ends the loop,
  // and the check after it reports the failure.
  for (int i = 0; i < 300 && signIn.Record().find("{\"dialog\":255,") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(signIn.Record().find("{\"dialog\":255,\"caption\":\"Mivora Updater\""), std::string::npos)
      << signIn.Record();
}

TEST_F(UpdatesCommand, BadUsage) {
  // In order: no action, an unknown action, a product that is no number, a type without a product,
  // a type out of range, and two extra arguments that settings does not take. Type 1 is accepted
  // elsewhere together with a product, so its fault here is the missing product.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"updates"}, {"updates", "install"}, {"updates", "check", "--product", "x"},
        {"updates", "list", "--type", "1"}, {"updates", "check", "--product", "1", "--type", "4"},
        {"updates", "settings", "--product", "1"}, {"updates", "settings", "now"}})
    EXPECT_EQ(Mivora(words).exitCode, 2);
}

}  // namespace
}  // namespace mivora::updates::testing
