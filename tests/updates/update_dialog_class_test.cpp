// The updates dialog as hosts open it (ShowUpdates of the registered
// library's MivoraUpdater) against the emulator's update site, the scripted
// back end as the user: the list and its check boxes, the details, the menu
// and the links, the machine's "EnableDownloads", and download runs with
// their progress, their failures, stops and clean-up.
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "folders/known_folders.h"
#include "broken_replies.h"
#include "resource_ids.h"
#include "shell/shell_open.h"
#include "small_file_system.h"
#include "ui/message_box.h"
#include "update_site_fixture.h"
#include "updates/updater_settings.h"
#include "updates/run_folder.h"
#include "watched_user.h"
#include "zyvo/locale.h"

namespace mivora::updates::testing {
namespace {

using zyvo::portal::UpdatePacketFile;
using zyvo::ui::ControlAspect;
using zyvo::ui::ControlRecord;
using zyvo::ui::DialogRecord;
using zyvo::ui::DialogWindow;
using zyvo::ui::UiRecord;

// Folder of the product version below /update/ on the portal. It ends in a slash because
// InstallerPath appends the file name directly.
constexpr char kCorvel[] = "Corvel/10.0/";
constexpr std::size_t kMillion = 1'000'000;

std::string U8(const std::u16string& text) { return zyvo::Utf16ToUtf8(text); }

// The updates dialog of a record: the first of template 255.
const DialogRecord* UpdatesDialog(const UiRecord& record) {
  for (const DialogRecord& dialog : record.dialogs)
    if (dialog.templateId == IDD_UPDATES) return &dialog;
  return nullptr;
}

// One outcome for each scripted action, in script order. Lines such as "after 8 reports" only wait
// and add none, so a script with check, click, after, close gives three entries.
std::vector<std::string> Outcomes(const DialogRecord& dialog) {
  std::vector<std::string> outcomes;
  for (const auto& action : dialog.actions) outcomes.push_back(action.outcome);
  return outcomes;
}

// Where "Download and Install Updates" puts its run folders.
fs::path InstallBase() { return fs::path(zyvo::folders::Temporary()) / "MivoraUpdates"; }

// A test builds packets with Patch, changes their fields if needed, hands them to Publish, may
// slow the replies with Throttle, and then plays a user's script with Show. Show leaves the result
// of ShowUpdates in shown_ and returns what the scripted user saw, while SiteRequests tells what
// the portal was asked for.
class UpdateDialog : public UpdateSiteFixture {
 protected:
  // Product code 1 is Corvel, the product whose folder kCorvel names, so every test starts with
  // Corvel 10.0 installed.
  void SetUp() override {
    UpdateSiteFixture::SetUp();
    Install(1, u"10.0");
  }

  // A patch of Corvel 10.0 (every patch of the installed level applies) with
  // an installer of the given size beside it.
  static UpdatePacketFile Patch(int number, std::size_t installerSize, const std::string& title = "") {
    // Version, service pack level and patch number: 10.0_0_5 is patch 5 for level 0 of 10.0.
    const std::string name = "10.0_0_" + std::to_string(number);
    UpdatePacketFile packet = Packet(name, title.empty() ? "Patch " + std::to_string(number) : title);
    // The size the packet declares is separate from the size of the file on the portal. They agree
    // here, and a test that needs them to differ overwrites downloadSize before it publishes.
    packet.downloadSize = std::to_string(installerSize);
    zyvo::portal::WriteInstaller(Portal(), kCorvel, packet.downloadLocation, installerSize);
    return packet;
  }
  // The path as the portal sees it in a request. Faults are set and requests are counted by this
  // same string, so both must come from here.
  static std::string InstallerPath(const UpdatePacketFile& packet) {
    return "/update/" + std::string(kCorvel) + packet.downloadLocation;
  }
  // A slow reply keeps the transfer running long enough for progress reports, which the scripts
  // wait for and the watch records.
  static void Throttle(const UpdatePacketFile& packet, std::uint64_t bytesPerSecond) {
    zyvo::portal::ResponseFaults slow;
    slow.bytesPerSecond = bytesPerSecond;
    Portal().SetFaults(InstallerPath(packet), slow);
  }
  // Counts since the portal's requests were last cleared, so the runs of one test add up.
  static int InstallerRequests(const UpdatePacketFile& packet) {
    const std::vector<std::string> paths = SiteRequests();
    return static_cast<int>(std::count(paths.begin(), paths.end(), InstallerPath(packet)));
  }

  // ShowUpdates of a fresh updater with the user's script; shown_ is its result.
  UiRecord Show(const std::string& script, WatchedUser::Watch watch = {}) {
    // The scripted user has to be in place before ShowUpdates, which returns only when the dialog
    // has ended; its record is read afterwards, while it still exists.
    WatchedUser user(script, std::move(watch));
    shown_ = NewUpdater()->ShowUpdates();
    return user.record();
  }
  static zyvo::ComPtr<IMivoraUpdater> NewUpdater() {
    zyvo::ComPtr<IMivoraUpdater> updater;
    EXPECT_EQ(zyvo::CreateInstance(CLSID_MivoraUpdater, &updater), S_OK);
    return updater;
  }

  // The folders below a folder, by name.
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    // A folder that does not exist gives an empty list, so "no run folder left" also holds when
    // the base was never made.
    if (fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order; sorting lets tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  static void SetMachineSetting(const std::u16string& name, DWORD value) {
    // A failed ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_EQ(zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string_view(kUpdaterSettingsKey)).WriteDword(name, value),
              ERROR_SUCCESS);
  }

  // "Download and Install Updates" of the first update, which fails: its
  // box, and no run folder left.
  void ExpectAFailedRunWithItsBox() {
    // After a failed run the dialog stays open, so the script answers the box and then still has
    // to close the dialog.
    const UiRecord record = Show("dialog 255\n check 254 0\n click 266\n answer IDOK\n close\nend\n");
    EXPECT_EQ(shown_, S_FALSE);
    ASSERT_EQ(record.messageBoxes.size(), 1u);
    EXPECT_EQ(record.messageBoxes[0].text, u"An error has occured while downloading the update(s).");
    EXPECT_EQ(Entries(InstallBase()), std::vector<std::string>{});
  }
  // The same run succeeding: one run folder with the whole installer.
  void ExpectARunThatDownloads(const UpdatePacketFile& patch, std::uintmax_t size) {
    // No close in the script: a run that succeeds ends the dialog by itself.
    Show("dialog 255\n check 254 0\n click 266\nend\n");
    EXPECT_EQ(shown_, S_OK);
    const std::vector<std::string> runs = Entries(InstallBase());
    // Exactly one run folder also proves that failed runs before this one in the same test left
    // none behind.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(fs::file_size(InstallBase() / runs[0] / "Mivora Corvel" / patch.downloadLocation), size);
  }

  // Starts as a value that no test expects, so a check made before Show cannot pass by accident.
  HRESULT shown_ = E_UNEXPECTED;
};

// The stamps of the seconds from..to, as run folders are named.
std::vector<std::string> StampsBetween(time_t from, time_t to) {
  std::vector<std::string> stamps;
  // Both ends count, as the run may start in any second of the span: from 100 to 102 gives three
  // stamps. Comparing with a single stamp would fail whenever the clock ticks between the test's
  // reading and the run's.
  for (time_t second = from; second <= to; ++second) {
    tm local{};
    localtime_r(&second, &local);
    // tm counts years from 1900 and months from 0, so December 2026 arrives as 126 and 11 and
    // becomes 2026 and 12. The fields are positional; the 0 after the month is the day of the
    // week.
    const SYSTEMTIME t{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1), 0,
                       static_cast<WORD>(local.tm_mday),        static_cast<WORD>(local.tm_hour),
                       static_cast<WORD>(local.tm_min),         static_cast<WORD>(local.tm_sec), 0};
    char16_t date[100] = {}, clock[100] = {};
    GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, &t, nullptr, date, 100);
    GetTimeFormat(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, &t, u"hh:mm:ss", clock, 100);
    // The stamp goes through the same RunFolderStamp that run_folder_test.cpp checks, so the
    // colons of the time become underscores here too.
    stamps.push_back(U8(RunFolderStamp(date, clock)));
  }
  return stamps;
}

TEST_F(UpdateDialog, WithoutUpdatesOneLineWithoutCheckBoxAndTheDownloadsStayDisabled) {
  // The single line has no check box, so the script's check finds nothing to mark; the other three
  // actions are still delivered.
  const UiRecord record = Show("dialog 255\n check 254 0\n select 254 0\n resize 500 260\n close\nend\n");
  EXPECT_EQ(shown_, S_FALSE);
  const DialogRecord* dialog = UpdatesDialog(record);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->caption, u"Mivora Updater");
  EXPECT_TRUE(dialog->centred);
  EXPECT_FALSE(dialog->icons);
  EXPECT_EQ(Outcomes(*dialog), (std::vector<std::string>{"no check boxes", "delivered", "delivered", "delivered"}));
  const ControlRecord* list = dialog->control(IDC_UPDATES_LIST);
  ASSERT_EQ(list->list.items.size(), 1u);
  EXPECT_EQ(list->list.items[0].text, u"No updates available");
  EXPECT_EQ(list->list.items[0].stateImage, zyvo::ui::kNoStateImage);
  ASSERT_TRUE(list->list.column);
  EXPECT_EQ(list->list.column->title, u"Updates");
  EXPECT_EQ(list->list.column->width, 7 * 5 + 15);
  for (int id : {IDC_DOWNLOAD_AND_INSTALL, IDC_DOWNLOAD_UPDATES}) EXPECT_FALSE(dialog->control(id)->enabled) << id;
  EXPECT_TRUE(dialog->control(IDC_UPDATE_DETAILS)->text.empty());

  // 58 units wider and 45 taller: the list grows both ways, the details and
  // bars grow wider and move down, Properties and Cancel move right.
  using zyvo::ui::DialogRect;
  // Rectangles are left, top, width, height. The dialog grows from 442 by 215 to 500 by 260, and
  // the right edges stay aligned: the list ends at 5 + 490 = 495 and Cancel at 433 + 62 = 495.
  const std::map<int, DialogRect> moved = {
      {IDC_UPDATES_LIST, {5, 21, 490, 136}},       {IDC_UPDATE_DETAILS, {5, 172, 490, 67}},
      {IDC_TOTAL_PROGRESS, {5, 209, 490, 13}},     {IDC_FILE_TIME_LEFT, {288, 187, 207, 8}},
      {IDC_DOWNLOAD_UPDATES, {5, 241, 125, 14}},   {IDC_UPDATE_PROPERTIES, {433, 5, 62, 14}},
      {zyvo::ui::IDCANCEL, {433, 241, 62, 14}},    {IDC_UPDATES_STATUS, {85, 10, 285, 8}},
  };
  for (const auto& [id, rect] : moved) EXPECT_EQ(dialog->control(id)->rect, rect) << id;
  ASSERT_TRUE(dialog->resizing);
  EXPECT_TRUE(dialog->resizing->minimumIsInitial);
}

TEST_F(UpdateDialog, CheckingEnablesBothDownloadsAndEachSelectionShowsItsDetails) {
  // The packet's type and the word the details show for it. "3" and "7" have no word of their own
  // and fall back to "Patch".
  const std::pair<const char*, const char*> kinds[] = {{"0", "Patch"}, {"1", "Service Pack"},
                                                       {"2", "Full Product Release"}, {"3", "Patch"}, {"7", "Patch"}};
  std::vector<UpdatePacketFile> packets;
  for (int i = 0; i < 5; ++i) {
    packets.push_back(Patch(i + 1, 10));
    packets.back().type = kinds[i].first;
  }
  // Only the declared size changes, the installer keeps its 10 bytes; seven digits are enough to
  // show both thousands separators.
  packets[0].downloadSize = "1234567";
  // With the groups in braces dropped, the blank before them and the one after them both stay,
  // giving "Fixes  printing" with two. One blank ends each control word, so of the two after \b0
  // one is left before "and".
  packets[0].description =
      "Fixes {\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\object\\objemb{\\*\\objdata 0105c0de}}"
      "{\\pict\\pngblip 89504e47} printing, \\b bold\\b0  and more.";
  Publish(kCorvel, packets);

  std::vector<bool> installEnabled;
  std::vector<std::string> details;
  const UiRecord record = Show(
      "dialog 255\n check 254 0\n check 254 0\n check 254 3\n"
      " select 254 0\n select 254 1\n select 254 2\n select 254 3\n select 254 4\n close\nend\n",
      [&](DialogWindow& window, int id, ControlAspect what) {
        // Records each time the button's enabled state is reported, including the disabling at the
        // start, so the vector is a history and not just the final state.
        if (id == IDC_DOWNLOAD_AND_INSTALL && what == ControlAspect::Enabled)
          installEnabled.push_back(window.control(id)->enabled);
        // Empty texts are left out, so a pane being cleared is not taken for the details of an
        // update.
        if (id == IDC_UPDATE_DETAILS && what == ControlAspect::RichText && !window.control(id)->text.empty())
          details.push_back(U8(window.control(id)->text));
      });
  EXPECT_EQ(shown_, S_FALSE);
  const DialogRecord* dialog = UpdatesDialog(record);
  ASSERT_TRUE(dialog);
  // Disabled at the start, then by the check marks: one, none, one.
  EXPECT_EQ(installEnabled, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(dialog->control(IDC_DOWNLOAD_UPDATES)->enabled);
  const ControlRecord* list = dialog->control(IDC_UPDATES_LIST);
  ASSERT_EQ(list->list.items.size(), 5u);
  EXPECT_EQ(list->list.items[0].text, u"Mivora Corvel - Patch 1");
  EXPECT_EQ(list->list.items[3].stateImage, zyvo::ui::kCheckedImage);

  // The check marks show the details of the selected item only; each
  // selection shows its own.
  ASSERT_EQ(details.size(), 5u);
  // The texts were recorded in the order of the selections, so text i belongs to item i and shows
  // kinds[i] and patch i + 1.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(details[i].find(std::string("Type :  ") + kinds[i].second + " \t"), std::string::npos) << details[i];
    EXPECT_NE(details[i].find("Title :  Mivora Corvel - Patch " + std::to_string(i + 1)), std::string::npos);
  }
  EXPECT_NE(details[0].find("Download Size :  1,234,567 Bytes  \r\n"), std::string::npos) << details[0];
  EXPECT_NE(details[1].find("Download Size :  10 Bytes"), std::string::npos) << details[1];
  // The description's rich text: its bold word is bold, and what it names
  // (a field's target, an object's and a picture's data) is neither shown
  // nor opened.
  EXPECT_NE(details[0].find("Details :  Fixes  printing, bold and more."), std::string::npos) << details[0];
  for (const char* hidden : {"passwd", "0105c0de", "89504e47", "HYPERLINK"})
    EXPECT_EQ(details[0].find(hidden), std::string::npos) << hidden;
  // Showing a description must not open anything it refers to; this script clicks no link, so the
  // list of opened targets has to be empty.
  EXPECT_TRUE(record.opens.empty());

  // The last selection's details: bold labels and the information link.
  const ControlRecord* shownDetails = dialog->control(IDC_UPDATE_DETAILS);
  ASSERT_EQ(shownDetails->rich.links.size(), 1u);
  const zyvo::ui::TextRange link = shownDetails->rich.links[0];
  // The range runs from start up to but not including end, hence the difference as the length.
  EXPECT_EQ(U8(shownDetails->rich.content.text.substr(link.start, link.end - link.start)),
            "https://info.example/10.0_0_5");
  EXPECT_EQ(shownDetails->rich.content.bold.size(), 5u);
}

TEST_F(UpdateDialog, EnableDownloadsOfTheMachineDecidesWhetherChecksEnableAnything) {
  Publish(kCorvel, {Patch(1, 10)});
  // Downloads are allowed when the value is absent or exactly 1; 2 does not count as "on". The
  // absent case must come first, because a value written by a later case stays in the hive for the
  // rest of the loop.
  const std::pair<std::optional<DWORD>, bool> cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}};
  for (const auto& [setting, enabled] : cases) {
    if (setting) SetMachineSetting(u"EnableDownloads", *setting);
    const UiRecord record = Show("dialog 255\n check 254 0\n select 254 0\n close\nend\n");
    const DialogRecord* dialog = UpdatesDialog(record);
    ASSERT_TRUE(dialog);
    const std::string label = setting ? std::to_string(*setting) : "absent";
    // The setting does not touch the check mark itself: the item can be checked in all four cases,
    // while the buttons stay disabled and the details empty when downloads are off.
    EXPECT_EQ(dialog->control(IDC_UPDATES_LIST)->list.items.at(0).stateImage, zyvo::ui::kCheckedImage) << label;
    EXPECT_EQ(dialog->control(IDC_DOWNLOAD_AND_INSTALL)->enabled, enabled) << label;
    EXPECT_EQ(dialog->control(IDC_DOWNLOAD_UPDATES)->enabled, enabled) << label;
    EXPECT_EQ(dialog->control(IDC_UPDATE_DETAILS)->text.empty(), !enabled) << label;
  }
}

TEST_F(UpdateDialog, TheDetailsMenuCopiesOrSelectsAndLinksOpenWithTheShell) {
  Publish(kCorvel, {Patch(1, 10)});
  // 268 is the details pane, 40001 its Copy and 40005 its Select All. The first right-click comes
  // before any update is selected, then follow Copy with no selection, Select All, and Copy again.
  const UiRecord record = Show(
      "dialog 255\n right-click 268\n choose 40005\n select 254 0\n right-click 268\n choose 40001\n"
      " right-click 268\n choose 40005\n right-click 268\n choose 40001\n click-link 268\n close\nend\n");
  const DialogRecord* dialog = UpdatesDialog(record);
  ASSERT_TRUE(dialog);
  // The empty pane shows no menu: the first choice is nobody's.
  EXPECT_EQ(Outcomes(*dialog)[1], "no menu");
  // Four right-clicks but three menus, as the one on the empty pane brought up none.
  ASSERT_EQ(record.menus.size(), 3u);
  EXPECT_EQ(record.menus[0].menuId, IDR_UPDATE_DETAILS_MENU);
  EXPECT_EQ(record.menus[0].items,
            (std::vector<std::u16string>{u"&Copy\tCtrl+C", u"-", u"Select &All\tCtrl+A"}));
  // Copy without a selection puts nothing on the clipboard; after Select All
  // it copies the whole details.
  const ControlRecord* details = dialog->control(IDC_UPDATE_DETAILS);
  // Two Copies were chosen but only the one after Select All reached the clipboard.
  ASSERT_EQ(record.clipboard.size(), 1u);
  EXPECT_EQ(record.clipboard[0], details->text);
  EXPECT_EQ(details->rich.selection.start, 0);
  EXPECT_EQ(details->rich.selection.end, details->rich.length());
  EXPECT_EQ(record.opens, std::vector<std::string>{"https://info.example/10.0_0_1"});
}

TEST_F(UpdateDialog, ShowingItAgainWhileItIsShownIsPendingAndBringsItForward) {
  Publish(kCorvel, {Patch(1, 10)});
  // Kept in a variable rather than made by Show, since the second call has to reach the very
  // updater whose dialog is open.
  const zyvo::ComPtr<IMivoraUpdater> updater = NewUpdater();
  std::vector<HRESULT> again;
  WatchedUser user("dialog 255\n select 254 0\n click-link 268\n close\nend\n");
  // The link's "open" is where the host calls in again.
  const zyvo::shell::Opener scripted = zyvo::shell::ReplaceOpener([&](const std::string&) {
    again.push_back(updater->ShowUpdates());
    return true;
  });
  EXPECT_EQ(updater->ShowUpdates(), S_FALSE);
  zyvo::shell::ReplaceOpener(scripted);
  EXPECT_EQ(again, std::vector<HRESULT>{E_PENDING});
  const UiRecord record = user.record();
  // The call that came in meanwhile opened no second dialog; the existing one was brought to the
  // front instead.
  ASSERT_EQ(record.dialogs.size(), 1u);
  EXPECT_TRUE(record.dialogs[0].foreground);
  // Once it ended, the same updater shows it anew.
  EXPECT_EQ(updater->ShowUpdates(), S_FALSE);
}

TEST_F(UpdateDialog, PropertiesShowsTheSettingsOverTheDialogThenListsTheUpdatesAgain) {
  Publish(kCorvel, {Patch(1, 10)});
  // The settings cancelled: the same update, listed anew without its check mark.
  const UiRecord cancelled =
      Show("dialog 255\n check 254 0\n click 267\n close\nend\ndialog 258\n escape\nend\n");
  ASSERT_EQ(cancelled.dialogs.size(), 2u);
  EXPECT_EQ(cancelled.dialogs[1].templateId, static_cast<UINT>(IDD_UPDATE_PROPERTIES));
  EXPECT_EQ(cancelled.dialogs[1].result, zyvo::ui::IDCANCEL);
  const DialogRecord* dialog = UpdatesDialog(cancelled);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Outcomes(*dialog), std::vector<std::string>(3, "delivered"));
  std::vector<std::string> requests = SiteRequests();
  // One request from opening the dialog and one from listing again after the settings closed,
  // although they were cancelled.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/update/Corvel/10.0/update.manifest"), 2);
  EXPECT_EQ(dialog->control(IDC_UPDATES_LIST)->list.items.at(0).stateImage, zyvo::ui::kUncheckedImage);
  EXPECT_FALSE(dialog->control(IDC_DOWNLOAD_AND_INSTALL)->enabled);

  // Corvel 10.0 left out of update checks there: nothing is listed any more.
  Portal().ClearRequests();
  const UiRecord excluded =
      Show("dialog 255\n click 267\n close\nend\ndialog 258\n check 252 0\n click 1\nend\n");
  ASSERT_EQ(excluded.dialogs.size(), 2u);
  EXPECT_EQ(excluded.dialogs[1].result, zyvo::ui::IDOK);
  dialog = UpdatesDialog(excluded);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->control(IDC_UPDATES_LIST)->list.items.at(0).text, u"No updates available");
  requests = SiteRequests();
  // Only the listing made on opening asked the site; once excluded, Corvel's manifest is not
  // fetched again.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/update/Corvel/10.0/update.manifest"), 1);
}

// What the watch saw of a download run at each progress report (the byte
// text changes with each).
struct RunSeen {
  // Keyed by the whole label, so positions of the first and the second update are kept apart and
  // stay in the order they were reported.
  std::map<std::string, std::vector<int>> totalByLabel;  // bar 275's positions under each current-download label
  // Captions the Cancel button took on, in order: it reads "Stop Download" during a run and
  // "Cancel" again after one that did not succeed.
  std::vector<std::string> cancelCaptions;
  std::vector<std::string> byteTexts;
  // The lock is gone once a run has ended, so it can be observed only from the watch while the run
  // goes on.
  bool lockSeen = false;
};

// The returned watch holds a reference to seen, which therefore has to outlive the Show call it is
// passed to.
WatchedUser::Watch WatchRun(RunSeen& seen) {
  return [&seen](DialogWindow& window, int id, ControlAspect what) {
    if (id == IDC_FILE_BYTES && what == ControlAspect::Text) {
      seen.byteTexts.push_back(U8(window.control(id)->text));
      // Label and bar are read at the moment the byte text changes, so each position is filed
      // under the update being transferred then.
      seen.totalByLabel[U8(window.control(IDC_CURRENT_DOWNLOAD)->text)].push_back(
          window.control(IDC_TOTAL_PROGRESS)->progress.position);
      // Iterating a folder that does not exist throws, so this watch suits only runs below
      // InstallBase, not those into a folder the user picks.
      for (const auto& run : fs::directory_iterator(InstallBase()))
        seen.lockSeen = seen.lockSeen || fs::exists(run.path() / "lock");
    }
    if (id == zyvo::ui::IDCANCEL && what == ControlAspect::Text) seen.cancelCaptions.push_back(U8(window.control(id)->text));
  };
}

TEST_F(UpdateDialog, TwoUpdatesOfAMillionBytesMoveTheTotalBarThroughHalfIntoTheirProductFolder) {
  const UpdatePacketFile first = Patch(1, kMillion), second = Patch(2, kMillion);
  Publish(kCorvel, {first, second});
  // At 400,000 bytes a second each transfer takes two and a half seconds, time enough for several
  // progress reports.
  Throttle(first, 400'000);
  Throttle(second, 400'000);
  RunSeen seen;
  // Taken right before and after the dialog, these two times bracket the second that the run
  // folder is named after.
  const time_t before = time(nullptr);
  const UiRecord record = Show("dialog 255\n check 254 0\n check 254 1\n click 266\nend\n", WatchRun(seen));
  const time_t after = time(nullptr);
  EXPECT_EQ(shown_, S_OK);
  EXPECT_TRUE(record.messageBoxes.empty());

  const std::string firstLabel = "Current download: Patch 1.    Update 1 of 2.";
  const std::string secondLabel = "Current download: Patch 2.    Update 2 of 2.";
  // Checked before the lookups below: operator[] would add an empty vector for a missing label,
  // and max_element of an empty range must not be dereferenced.
  ASSERT_EQ(seen.totalByLabel.count(firstLabel), 1u);
  ASSERT_EQ(seen.totalByLabel.count(secondLabel), 1u);
  const std::vector<int>& during1 = seen.totalByLabel[firstLabel];
  const std::vector<int>& during2 = seen.totalByLabel[secondLabel];
  // Both updates declare the same size, so the first fills the bar up to 50 at most. 600,000 bytes
  // of it are 30 percent of the 2,000,000 in total; the bound leaves room for a last report that
  // comes before the end.
  EXPECT_TRUE(std::all_of(during1.begin(), during1.end(), [](int p) { return p >= 0 && p <= 50; }));
  EXPECT_GE(*std::max_element(during1.begin(), during1.end()), 30);
  EXPECT_TRUE(std::all_of(during2.begin(), during2.end(), [](int p) { return p >= 50 && p <= 100; }));
  // 1,600,000 of 2,000,000 bytes are 80 percent, so this asks for a report at 600,000 bytes or
  // more of the second update.
  EXPECT_GE(*std::max_element(during2.begin(), during2.end()), 80);
  EXPECT_TRUE(std::is_sorted(during2.begin(), during2.end()));
  ASSERT_FALSE(seen.byteTexts.empty());
  // rfind from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(seen.byteTexts.front().rfind("Downloaded ", 0), 0u) << seen.byteTexts.front();
  EXPECT_NE(seen.byteTexts.front().find(" of 1,000,000 Bytes"), std::string::npos) << seen.byteTexts.front();
  EXPECT_EQ(seen.cancelCaptions.front(), "Stop Download");
  EXPECT_TRUE(seen.lockSeen);

  // A run folder named after the time it started, without the lock now, the
  // installers below their product's folder.
  const std::vector<std::string> runs = Entries(InstallBase());
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string> stamps = StampsBetween(before, after);
  // The folder must carry one of the stamps in the bracket; which one depends on when the run
  // began.
  EXPECT_NE(std::find(stamps.begin(), stamps.end(), runs[0]), stamps.end()) << runs[0];
  const fs::path run = InstallBase() / runs[0];
  EXPECT_EQ(Entries(run), std::vector<std::string>{"Mivora Corvel"});
  EXPECT_EQ(Entries(run / "Mivora Corvel"), (std::vector<std::string>{first.downloadLocation, second.downloadLocation}));
  EXPECT_EQ(fs::file_size(run / "Mivora Corvel" / first.downloadLocation), kMillion);
  EXPECT_EQ(fs::file_size(run / "Mivora Corvel" / second.downloadLocation), kMillion);
}

TEST_F(UpdateDialog, SizesOfZeroLeaveTheTotalBarAtZero) {
  UpdatePacketFile first = Patch(1, 600'000), second = Patch(2, 600'000);
  // The files still have 600,000 bytes each, only the declared sizes are zero. The total bar goes
  // by the declared sizes, so the sum it would divide by is 0 and it has to stay put.
  first.downloadSize = second.downloadSize = "0";
  Publish(kCorvel, {first, second});
  Throttle(first, 300'000);
  Throttle(second, 300'000);
  RunSeen seen;
  Show("dialog 255\n check 254 0\n check 254 1\n click 266\nend\n", WatchRun(seen));
  EXPECT_EQ(shown_, S_OK);
  // Both updates must have reported, otherwise the loop below would pass without checking one of
  // them.
  ASSERT_EQ(seen.totalByLabel.size(), 2u);
  for (const auto& [label, positions] : seen.totalByLabel)
    EXPECT_TRUE(std::all_of(positions.begin(), positions.end(), [](int p) { return p == 0; })) << label;
  // The byte text of the current file takes its total from the transfer and not from the packet,
  // which declares 0.
  EXPECT_NE(seen.byteTexts.back().find(" of 600,000 Bytes"), std::string::npos) << seen.byteTexts.back();
}

// After a run that did not succeed: no run folder, the dialog idle with its
// list and check marks as they were.
void ExpectIdleAfterAFailedRun(const DialogRecord& dialog, std::size_t checked) {
  // The caption goes back from "Stop Download", showing that the dialog no longer treats the
  // button as a stop.
  EXPECT_EQ(dialog.control(zyvo::ui::IDCANCEL)->text, u"Cancel");
  for (int id : {IDC_UPDATES_LIST, IDC_DOWNLOAD_AND_INSTALL, IDC_DOWNLOAD_UPDATES, IDC_UPDATE_PROPERTIES})
    EXPECT_TRUE(dialog.control(id)->enabled) << id;
  // The details and the progress controls take turns: one set is visible while the other is
  // hidden.
  for (int id : {IDC_UPDATE_DETAILS, IDC_UPDATE_DETAILS_LABEL}) EXPECT_TRUE(dialog.control(id)->visible) << id;
  for (int id : {IDC_TOTAL_PROGRESS, IDC_FILE_PROGRESS, IDC_CURRENT_DOWNLOAD})
    EXPECT_FALSE(dialog.control(id)->visible) << id;
  const auto& items = dialog.control(IDC_UPDATES_LIST)->list.items;
  // Counted rather than looked up by index, so the caller only states how many updates it had
  // checked.
  EXPECT_EQ(static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](const zyvo::ui::ListItem& item) {
              return item.stateImage == zyvo::ui::kCheckedImage;
            })),
            checked);
}

TEST_F(UpdateDialog, EscapeAndTheCloseBoxDuringARunOnlyStopIt) {
  const UpdatePacketFile slow = Patch(1, kMillion);
  Publish(kCorvel, {slow});
  // A million bytes at this rate take ten seconds, so the run cannot finish before the script
  // stops it.
  Throttle(slow, 100'000);
  RunSeen seen;
  const UiRecord record =
      Show("dialog 255\n check 254 0\n click 266\n after 8 reports\n close\n after 1 reports\n escape\n escape\nend\n",
           WatchRun(seen));
  EXPECT_EQ(shown_, S_FALSE);
  const DialogRecord* dialog = UpdatesDialog(record);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Outcomes(*dialog), std::vector<std::string>(5, "delivered"));
  EXPECT_EQ(dialog->result, zyvo::ui::IDCANCEL);
  EXPECT_TRUE(record.messageBoxes.empty());
  // One change each way: the second request to stop neither starts nor stops anything more.
  EXPECT_EQ(seen.cancelCaptions, (std::vector<std::string>{"Stop Download", "Cancel"}));
  EXPECT_EQ(Entries(InstallBase()), std::vector<std::string>{});
}

TEST_F(UpdateDialog, ALocationThatIsNotFoundShowsOneBoxAndLeavesNoRunFolder) {
  const UpdatePacketFile done = Patch(1, 5000), missing = Patch(2, 5000), later = Patch(3, 5000);
  Publish(kCorvel, {done, missing, later});
  // Patch has already written the installer, so deleting it leaves a published packet whose
  // location the portal cannot serve.
  fs::remove(zyvo::portal::UpdateFolder(Portal(), kCorvel) / missing.downloadLocation);
  // The box needs its answer before the dialog takes the close that follows.
  const UiRecord record =
      Show("dialog 255\n check 254 0\n check 254 1\n check 254 2\n click 266\n answer IDOK\n close\nend\n");
  EXPECT_EQ(shown_, S_FALSE);
  ASSERT_EQ(record.messageBoxes.size(), 1u);
  EXPECT_EQ(record.messageBoxes[0].caption, u"Mivora Updater");
  EXPECT_EQ(record.messageBoxes[0].text, u"An error has occured while downloading the update(s).");
  EXPECT_EQ(record.messageBoxes[0].flags, zyvo::ui::MB_ICONEXCLAMATION | zyvo::ui::MB_OK);
  EXPECT_EQ(record.messageBoxes[0].ownerTemplateId, 0u);
  EXPECT_EQ(InstallerRequests(done), 1);
  EXPECT_EQ(InstallerRequests(missing), 1);
  // The first failure ends the run, so the third installer is never asked for.
  EXPECT_EQ(InstallerRequests(later), 0);
  // The first update had been downloaded whole; it goes too, along with its run folder.
  EXPECT_EQ(Entries(InstallBase()), std::vector<std::string>{});
  const DialogRecord* dialog = UpdatesDialog(record);
  ASSERT_TRUE(dialog);
  ExpectIdleAfterAFailedRun(*dialog, 3);
}

TEST_F(UpdateDialog, StopDownloadDuringTheSecondTransferShowsNoBoxAndDeletesTheFirstFile) {
  const UpdatePacketFile first = Patch(1, kMillion), second = Patch(2, kMillion);
  Publish(kCorvel, {first, second});
  Throttle(first, 500'000);  // two seconds: eight reports
  // Ten seconds for the second file, so the stop is sure to fall inside its transfer.
  Throttle(second, 100'000);
  RunSeen seen;
  // The first eight reports belong to the first file, so the sixteenth comes about two seconds
  // into the second. Control 2 is Cancel, which reads "Stop Download" at that point.
  const UiRecord record = Show(
      "dialog 255\n check 254 0\n check 254 1\n click 266\n after 16 reports\n click 2\n close\nend\n", WatchRun(seen));
  EXPECT_EQ(shown_, S_FALSE);
  EXPECT_TRUE(record.messageBoxes.empty());
  // Together with the label below this proves that the second transfer had begun when it was
  // stopped.
  EXPECT_EQ(InstallerRequests(second), 1);
  EXPECT_EQ(seen.totalByLabel.count("Current download: Patch 2.    Update 2 of 2."), 1u);
  EXPECT_EQ(Entries(InstallBase()), std::vector<std::string>{});
  const DialogRecord* dialog = UpdatesDialog(record);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Outcomes(*dialog), std::vector<std::string>(5, "delivered"));
  ExpectIdleAfterAFailedRun(*dialog, 2);
}

TEST_F(UpdateDialog, ARunFolderThatCannotBeMadeOrABaseOthersMayWriteToEndsTheRunWithoutABox) {
  const UpdatePacketFile patch = Patch(1, 5000);
  Publish(kCorvel, {patch});
  const std::pair<const char*, std::function<void()>> bases[] = {
      {"a file where the base belongs", [] { std::ofstream(InstallBase()) << "not a folder"; }},
      {"a base everybody may write to",
       [] {
         fs::create_directories(InstallBase());
         // Set in a separate step, because the process's umask may take write permission away from
         // a folder as it is created.
         fs::permissions(InstallBase(), fs::perms::all);
       }},
  };
  for (const auto& [label, prepare] : bases) {
    // Clears what the case before left, be it the file or the open folder, so that each prepare
    // starts from nothing.
    fs::remove_all(InstallBase());
    prepare();
    // No answer in the script, since neither case may bring up a box.
    const UiRecord record = Show("dialog 255\n check 254 0\n click 266\n close\nend\n");
    EXPECT_EQ(shown_, S_FALSE) << label;
    EXPECT_TRUE(record.messageBoxes.empty()) << label;
    // The base is turned down before the first transfer, so the portal sees no installer request.
    EXPECT_EQ(InstallerRequests(patch), 0) << label;
    const DialogRecord* dialog = UpdatesDialog(record);
    ASSERT_TRUE(dialog);
    ExpectIdleAfterAFailedRun(*dialog, 1);
  }
}

TEST_F(UpdateDialog, ProductAndFileNamesThatWouldLeaveTheRunFolderEndTheRun) {
  struct NameCase {
    std::string product, location;
  };
  // The address of the product's folder with no file name. Used alone as a location its last
  // segment is empty, and with ".." or "..?x=1" added it is "..", as DownloadFileName gives them.
  const std::string site = zyvo::portal::UpdateUrl(Portal(), kCorvel, "");
  // The first six cases vary the product, which names the folder inside the run folder; the last
  // three keep a plain product and vary the file name taken from the location.
  const NameCase cases[] = {
      {"..", "setup.bin"},       {".", "setup.bin"},         {"../escaped", "setup.bin"}, {"a/b", "setup.bin"},
      {"a\\b", "setup.bin"},     {"tab\there", "setup.bin"}, {"Corvel", site + ".."},      {"Corvel", site},
      {"Corvel", site + "..?x=1"},
  };
  for (const NameCase& c : cases) {
    UpdatePacketFile packet = Patch(1, 5000);
    packet.product = c.product;
    packet.downloadLocation = c.location;
    Publish(kCorvel, {packet});
    // Cleared for each case, so that the count of two below does not include the requests of the
    // cases before.
    Portal().ClearRequests();
    const UiRecord record = Show("dialog 255\n check 254 0\n click 266\n escape\nend\n");
    const std::string label = c.product + " " + c.location;
    EXPECT_EQ(shown_, S_FALSE) << label;
    EXPECT_TRUE(record.messageBoxes.empty()) << label;
    EXPECT_EQ(SiteRequests().size(), 2u) << label;  // the manifest and the packet, no installer
    // A product of ".." or "../escaped" would land here, next to the run folder, if it were joined
    // to the path.
    EXPECT_EQ(Entries(InstallBase()), std::vector<std::string>{}) << label;
    // One level further up, the temporary folder may hold nothing but the base.
    EXPECT_EQ(Entries(zyvo::folders::Temporary()), std::vector<std::string>{"MivoraUpdates"}) << label;
  }
}

TEST_F(UpdateDialog, DownloadUpdatesAsksForAFolderRemembersItAndOpensTheRunFolder) {
  const UpdatePacketFile patch = Patch(1, 5000);
  Publish(kCorvel, {patch});
  // The folder does not exist yet and has blanks in its name, which is why the script puts it in
  // quotes.
  const fs::path chosen = fs::path(profile.Path("chosen")) / "Installs here";
  const UiRecord record =
      Show("dialog 255\n check 254 0\n click 276\n folder \"" + chosen.string() + "\"\nend\n");
  EXPECT_EQ(shown_, S_OK);
  ASSERT_EQ(record.folderBrowsers.size(), 1u);
  const auto& browse = record.folderBrowsers[0];
  const fs::path preselected = fs::path(zyvo::folders::Documents()) / "Mivora" / "Installs";
  EXPECT_EQ(U8(browse.initialFolder), preselected.string() + "/");
  // The default folder is created in order to be preselected, even though the user then picks
  // another.
  EXPECT_TRUE(fs::is_directory(preselected));
  EXPECT_EQ(browse.title, u"Downloaded Installs Location");
  EXPECT_EQ(browse.flags, 0x51u);
  // Stored as the user chose it, without a closing slash, whereas the default above was offered
  // with one.
  EXPECT_EQ(U8(StoredDownloadLocation()), chosen.string());
  const std::vector<std::string> runs = Entries(chosen);
  ASSERT_EQ(runs.size(), 1u);
  // What opens is the folder of this run, not the chosen folder above it.
  EXPECT_EQ(record.opens, std::vector<std::string>{(chosen / runs[0]).string() + "/"});
  EXPECT_EQ(Entries(chosen / runs[0]), std::vector<std::string>{"Mivora Corvel"});  // no lock here
  EXPECT_EQ(fs::file_size(chosen / runs[0] / "Mivora Corvel" / patch.downloadLocation), 5000u);

  // Next time the chosen folder is preselected; cancelling downloads nothing.
  const UiRecord again = Show("dialog 255\n check 254 0\n click 276\n folder cancel\n escape\nend\n");
  EXPECT_EQ(shown_, S_FALSE);
  ASSERT_EQ(again.folderBrowsers.size(), 1u);
  EXPECT_EQ(U8(again.folderBrowsers[0].initialFolder), chosen.string());
  // Still the one request from the first run: cancelling the folder choice started no transfer.
  EXPECT_EQ(InstallerRequests(patch), 1);
}

// A run whose installer reply breaks on the wire fails as a failed transfer
// does: one box, no run folder left; the next run in the same process
// downloads the update whole.
TEST_F(UpdateDialog, BrokenInstallerRepliesFailTheRunAndTheNextRunDownloads) {
  const UpdatePacketFile patch = Patch(1, 50'000);
  Publish(kCorvel, {patch});
  // The size handed over matches the installer, so that replies can break relative to its real
  // length. All cases run in one process, and a failure must not spoil the next.
  for (const zyvo::testing::BrokenReply& broken : zyvo::testing::BrokenReplies(50'000)) {
    SCOPED_TRACE(broken.name);
    // The fault has to be used up by the failing run: nothing clears it, yet the last run below
    // expects a whole reply.
    Portal().SetFaults(InstallerPath(patch), broken.faults, 1);
    ExpectAFailedRunWithItsBox();
  }
  // Finds exactly one run folder, so none of the broken runs left its own.
  ExpectARunThatDownloads(patch, 50'000);
}

// A run folder on a file system that fills up during the download: the run
// fails with its box and leaves nothing on that file system; once there is
// room the same run downloads the update.
TEST_F(UpdateDialog, ARunFolderOnAFullFileSystemFailsTheRunAndTheNextRunWithRoomDownloads) {
  // 300,000 bytes do not fit on the 64k file system mounted below, so the failure comes in the
  // middle of the transfer and not at its start.
  const UpdatePacketFile patch = Patch(1, 300'000);
  Publish(kCorvel, {patch});
  // Mounted at the install base itself, so the run folder and its files land on it without the
  // updater knowing.
  zyvo::testing::SmallFileSystem small(InstallBase(), "64k");
  // Where such a file system cannot be set up the test is skipped, as the failing run would
  // otherwise have room and succeed.
  if (!small.ok()) GTEST_SKIP() << small.SkipReason();
  ExpectAFailedRunWithItsBox();
  // With the mount gone, the same path lies on the ordinary file system again and has room for the
  // whole installer.
  small.Unmount();
  ExpectARunThatDownloads(patch, 300'000);
}

}  // namespace
}  // namespace mivora::updates::testing
