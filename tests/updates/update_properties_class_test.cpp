// The automatic update settings dialog as hosts reach it (ShowProperties of
// the registered library's MivoraUpdater), with the scripted back end as the
// user: what it shows for the installed products and the stored choices,
// when OK is enabled, what OK stores (the choice, the automatic start entry,
// the exclusion values) and that Cancel stores nothing, without an
// installed-product component, and a second ShowProperties while it is shown.
#include <functional>

#include "resource_ids.h"
#include "ui/backend.h"
#include "ui/message_box.h"
#include "ui/scripted_session.h"
#include "update_site_fixture.h"
#include "updates/automatic_start.h"
#include "updates/updater_settings.h"

namespace mivora::updates::testing {
namespace {

using zyvo::ui::DialogRecord;
using zyvo::ui::UiRecord;

// Opens the settings dialog through the registered updater while a ScriptedSession plays the user,
// then compares the recorded dialog, the returned answer and what is left in the registry and the
// autostart folder. Run covers the usual path: it starts the script, makes the call, keeps the
// answer in answer_ and returns the dialog's record. Products, exclusions and stored values have
// to be in place before Run, and the helpers that read storage are used after it. Tests that
// involve two dialogs drive the session themselves.
constexpr int kList = IDC_SETTINGS_PRODUCTS;

class UpdateProperties : public UpdateSiteFixture {
 protected:
  // Each call creates another updater, so a choice that shows up in a later dialog has come from
  // storage and not from the object.
  static zyvo::ComPtr<IMivoraUpdater> NewUpdater() {
    zyvo::ComPtr<IMivoraUpdater> updater;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(zyvo::CreateInstance(CLSID_MivoraUpdater, &updater), S_OK);
    return updater;
  }

  // Shows the dialog with the given actions of its block; shown_ holds
  // ShowProperties' answer, the dialog's record is returned.
  DialogRecord Run(const std::string& actions) {
    // The session must exist before the call, since ShowProperties does not return until the
    // dialog has closed. The actions need their own final newline because the end line is appended
    // directly.
    zyvo::ui::ScriptedSession session("dialog 258\n" + actions + "end\n");
    answer_ = NewUpdater()->ShowProperties();
    const UiRecord record = session.record();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(record.problems.empty()) << record.problems.front().message;
    EXPECT_EQ(record.dialogs.size(), 1u);
    // The check above does not stop the function, so a blank record is returned when no dialog was
    // shown.
    return record.dialogs.empty() ? DialogRecord{} : record.dialogs.front();
  }

  // The check state goes into the text, so one comparison covers order, name and check box. A
  // state image other than the checked one counts as unchecked.
  static std::vector<std::string> Rows(const DialogRecord& dialog) {
    std::vector<std::string> rows;
    for (const zyvo::ui::ListItem& item : dialog.control(kList)->list.items)
      rows.push_back((item.stateImage == zyvo::ui::kCheckedImage ? "[x] " : "[ ] ") + zyvo::Utf16ToUtf8(item.text));
    return rows;
  }

  // An empty optional means that nothing was written, which the tests keep apart from a stored 0,
  // the choice of manual checks.
  static std::optional<DWORD> AutomaticUpdatesValue() {
    return zyvo::RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kUpdaterSettingsKey))
        .ReadDword(kEnableAutomaticUpdatesValue);
  }
  static std::optional<std::u16string> RunValue() {
    return zyvo::RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kRunKey)).ReadString(kAutomaticStartValue);
  }
  // The automatic start has two traces, this desktop file and the Run value, and the tests expect
  // both or neither.
  std::string AutostartEntry() const { return profile.Path("home/.config/autostart/MivoraUpdater.desktop"); }
  // The exclusion values, as "name=type".
  static std::vector<std::string> Exclusions() {
    std::vector<std::string> values;
    // The type is listed because it decides the effect: a DWORD value excludes a product and a
    // string value does not.
    for (const zyvo::RegValue& value : OpenExclusionList().Values())
      values.push_back(zyvo::Utf16ToUtf8(value.name) + "=" + (value.type == REG_DWORD ? "dword" : "other"));
    return values;
  }

  // The start entry needs its own call because part of it is a desktop file outside the registry.
  void ForgetSettings() {
    RegDeleteTree(HKEY_CURRENT_USER, u"Software\\ZYVO\\Mivora Updater");
    UnregisterAutomaticStart();
  }

  // Installed out of order on purpose: Corvel 10.0 comes before 9.3 and Lectum before Brantel, so
  // the expected rows cannot simply follow the order of installation. Listing 9.3 ahead of 10.0
  // also needs a numeric comparison, as text order would reverse them.
  void InstallTheFamily() {
    Install(1, u"10.0");
    Install(1, u"9.3");
    Install(0, u"10.0");
    Install(9, u"1.0");
    Install(3, u"10.0");
    Install(4, u"1500");
    Install(2, u"10.0");
    Install(5, u"3.1");
  }

  // Starts with a value that no test expects, so checking it without a Run fails.
  HRESULT answer_ = E_UNEXPECTED;
};

// In the enumerator's order.
const std::vector<std::string> kEveryRowChecked = {
    "[x] Mivora Corvel 9.3",  "[x] Mivora Corvel 10.0", "[x] Mivora Brantel 10.0",
    "[x] Lectum 10.0",        "[x] Mivora Voyel 1500", "[x] Mivora Halvor 3.1",
};

TEST_F(UpdateProperties, FirstUseShowsManualChecksAndEveryListedProductCheckedWithOkDisabled) {
  InstallTheFamily();
  // With no actions in the block the dialog ends as a cancel, which gives the IDCANCEL and S_FALSE
  // expected below.
  const DialogRecord dialog = Run("");
  EXPECT_EQ(zyvo::Utf16ToUtf8(dialog.caption), "Configure Automatic Updates");
  EXPECT_TRUE(dialog.modal && dialog.shown && dialog.centred);
  EXPECT_FALSE(dialog.icons);
  EXPECT_EQ(dialog.control(IDC_SETTINGS_MANUAL)->check, zyvo::ui::BST_CHECKED);
  EXPECT_EQ(dialog.control(IDC_SETTINGS_AUTOMATIC)->check, zyvo::ui::BST_UNCHECKED);
  EXPECT_FALSE(dialog.control(zyvo::ui::IDOK)->enabled);
  // Codes 0 and 9 are no products of the list; the two Corvel versions are two rows.
  EXPECT_EQ(Rows(dialog), kEveryRowChecked);
  const zyvo::ui::ListViewState& list = dialog.control(kList)->list;
  EXPECT_EQ(list.extendedStyle, 0x24u);
  // Must stop the test on failure, because the next lines dereference the column.
  ASSERT_TRUE(list.column);
  EXPECT_EQ(list.column->title, u"Products");
  EXPECT_EQ(list.column->width, 8 * 5 + 15) << "the title's width (5 pixels a character here) and 15";
  EXPECT_EQ(dialog.result, zyvo::ui::IDCANCEL);
  EXPECT_EQ(answer_, S_FALSE);
  EXPECT_EQ(AutomaticUpdatesValue(), std::nullopt) << "nothing written without OK";
}

TEST_F(UpdateProperties, TheStoredChoiceAndExclusionsAreShown) {
  Install(1, u"10.0");
  Install(3, u"10.0");
  // Storing 7 rather than 1 shows that the automatic choice is not tied to the value 1 that OK
  // writes.
  ASSERT_EQ(zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kUpdaterSettingsKey))
                .WriteDword(kEnableAutomaticUpdatesValue, 7),
            ERROR_SUCCESS);
  Exclude(u"Corvel10.0", REG_DWORD);
  Exclude(u"Lectum10.0", REG_SZ);  // no number: no exclusion
  const DialogRecord dialog = Run("");
  EXPECT_EQ(dialog.control(IDC_SETTINGS_AUTOMATIC)->check, zyvo::ui::BST_CHECKED);
  EXPECT_EQ(dialog.control(IDC_SETTINGS_MANUAL)->check, zyvo::ui::BST_UNCHECKED);
  EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"[ ] Mivora Corvel 10.0", "[x] Lectum 10.0"}));
  // Filling the dialog from stored values does not count as a change, so OK stays disabled.
  EXPECT_FALSE(dialog.control(zyvo::ui::IDOK)->enabled);
}

// Each case starts from nothing stored, with Corvel 10.0 and Lectum 10.0
// installed.
TEST_F(UpdateProperties, OkStoresTheChoicesAndNothingElseStoresAnything) {
  const std::string program = zyvo::Utf16ToUtf8(ThisProgram());
  struct Case {
    const char* name;
    std::string actions;
    HRESULT answer;
    std::optional<DWORD> automatic;
    bool runEntry;
    std::vector<std::string> exclusions;
  };
  // Clicking 249 chooses automatic checks and 251 manual ones, while check 252 0 flips the box of
  // the first row, Corvel 10.0. A click on the disabled OK does nothing, so the untouched case
  // ends as a cancel. Choosing manual again or just selecting a row enables OK, which then writes
  // an explicit 0.
  const Case cases[] = {
      {"untouched: OK is refused", "click 1\n", S_FALSE, std::nullopt, false, {}},
      {"automatic", "click 249\nclick 1\n", S_OK, 1, true, {}},
      {"manual clicked again", "click 251\nclick 1\n", S_OK, 0, false, {}},
      {"Corvel unchecked", "check 252 0\nenter\n", S_OK, 0, false, {"Corvel10.0=dword"}},
      {"a selection is a change too", "select 252 1\nclick 1\n", S_OK, 0, false, {}},
      {"cancelled", "click 249\ncheck 252 0\nclick 2\n", S_FALSE, std::nullopt, false, {}},
      {"escaped", "click 249\nescape\n", S_FALSE, std::nullopt, false, {}},
      {"closed", "check 252 1\nclose\n", S_FALSE, std::nullopt, false, {}},
  };
  Install(1, u"10.0");
  Install(3, u"10.0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before each run: the automatic case leaves a 1 and a start entry that would
    // otherwise still be there for the cancelled cases, which expect nothing stored. The installed
    // products stay in place for all cases.
    ForgetSettings();
    Run(c.actions);
    EXPECT_EQ(answer_, c.answer);
    EXPECT_EQ(AutomaticUpdatesValue(), c.automatic);
    if (c.runEntry) {
      // The program path is quoted in the command, which keeps a path with blanks in one piece
      // before the switch.
      EXPECT_EQ(RunValue(), zyvo::Utf8ToUtf16("\"" + program + "\" /AutomaticStart"));
      EXPECT_TRUE(fs::exists(AutostartEntry()));
    } else {
      EXPECT_EQ(RunValue(), std::nullopt);
      EXPECT_FALSE(fs::exists(AutostartEntry()));
    }
    EXPECT_EQ(Exclusions(), c.exclusions);
  }
}

TEST_F(UpdateProperties, SwitchingBackAndRecheckingUndoWhatOkStored) {
  Install(1, u"10.0");
  Exclude(u"Brantel10.0", REG_DWORD);  // not installed: not shown, left alone
  Run("click 249\ncheck 252 0\nclick 1\n");
  ASSERT_EQ(answer_, S_OK);
  EXPECT_EQ(AutomaticUpdatesValue(), 1u);
  ASSERT_TRUE(RunValue());
  EXPECT_EQ(Exclusions(), (std::vector<std::string>{"Brantel10.0=dword", "Corvel10.0=dword"}));
  // The stored number is 0, so it is the presence of a DWORD value that excludes the product, not
  // what it holds.
  EXPECT_EQ(OpenExclusionList().ReadDword(u"Corvel10.0"), 0u);

  // Excluded, Corvel 10.0 is not checked for updates.
  Publish("Corvel/10.0", {Packet("10.0_1_0")});
  // Starts as true so that a call which leaves the variable alone fails the check below. With a
  // newer packet published, false has to come from the exclusion.
  VARIANT_BOOL available = VARIANT_TRUE;
  ASSERT_EQ(NewUpdater()->CheckForUpdates(&available), S_OK);
  EXPECT_EQ(available, VARIANT_FALSE);

  // The row opens unchecked because of the stored exclusion, so the same check action that cleared
  // it before now sets it again.
  const DialogRecord dialog = Run("click 251\ncheck 252 0\nclick 1\n");
  EXPECT_EQ(Rows(dialog), std::vector<std::string>{"[x] Mivora Corvel 10.0"});
  EXPECT_EQ(answer_, S_OK);
  EXPECT_EQ(AutomaticUpdatesValue(), 0u);
  EXPECT_EQ(RunValue(), std::nullopt);
  EXPECT_FALSE(fs::exists(AutostartEntry()));
  // OK removed the value of the row that was shown and left the one for Brantel, which has no row.
  EXPECT_EQ(Exclusions(), std::vector<std::string>{"Brantel10.0=dword"});
  // The variable still holds false from the first check, so true can only come from this call, now
  // that Corvel is no longer excluded.
  ASSERT_EQ(NewUpdater()->CheckForUpdates(&available), S_OK);
  EXPECT_EQ(available, VARIANT_TRUE);
}

TEST_F(UpdateProperties, WithoutAnInstalledProductComponentTheListIsEmptyAndOkStillStoresTheChoice) {
  Install(1, u"10.0");
  const std::u16string clsid = [] {
    // A GUID in braces takes 38 characters and a terminator, so 64 is enough.
    char16_t text[64];
    StringFromGUID2(CLSID_InstalledProductEnumerator, text, 64);
    return std::u16string(text);
  }();
  // Removing the class registration keeps the updater from creating the enumerator. The test must
  // stop if this fails, or it would run with an ordinary product list.
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, (u"Software\\Classes\\CLSID\\" + clsid).c_str()), ERROR_SUCCESS);

  const DialogRecord dialog = Run("click 249\nclick 1\n");
  EXPECT_TRUE(dialog.control(kList)->list.items.empty());
  // Not only the rows are missing: the list has not been given its check boxes either.
  EXPECT_FALSE(dialog.control(kList)->list.checkBoxes());
  EXPECT_EQ(answer_, S_OK);
  EXPECT_EQ(AutomaticUpdatesValue(), 1u);
  EXPECT_TRUE(RunValue());
  EXPECT_TRUE(Exclusions().empty());
}

TEST_F(UpdateProperties, TheUpdatesDialogsPropertiesButtonOpensIt) {
  Install(1, u"10.0");
  // The first block's click opens the second dialog, whose block runs to its end before the first
  // block goes on to close. The settings dialog is therefore record 1.
  zyvo::ui::ScriptedSession session("dialog 255\n click 267\n close\nend\ndialog 258\n click 249\n click 1\nend\n");
  // The answer belongs to the updates dialog, which was closed, even though the settings dialog
  // inside it ended with OK.
  EXPECT_EQ(NewUpdater()->ShowUpdates(), S_FALSE);
  const UiRecord record = session.record();
  ASSERT_EQ(record.dialogs.size(), 2u);
  EXPECT_EQ(record.dialogs[1].templateId, static_cast<UINT>(IDD_UPDATE_PROPERTIES));
  EXPECT_EQ(record.dialogs[1].result, zyvo::ui::IDOK);
  EXPECT_EQ(Rows(record.dialogs[1]), std::vector<std::string>{"[x] Mivora Corvel 10.0"});
  EXPECT_EQ(AutomaticUpdatesValue(), 1u);
}

// Passes everything to the scripted back end; once the settings dialog's
// modal loop starts, it first runs a call of its own, as a host's handler
// running in that loop would.
class ReenteringBackend final : public zyvo::ui::Backend {
 public:
  ReenteringBackend(Backend& inner, std::function<void()> reenter) : inner_(inner), reenter_(std::move(reenter)) {}

  // RunModalLoop is the one override that adds anything; the others pass their arguments to the
  // inner back end and return its result.
  std::string_view name() const override { return inner_.name(); }
  void WindowCreated(zyvo::ui::DialogWindow& w) override { inner_.WindowCreated(w); }
  void WindowChanged(zyvo::ui::DialogWindow& w, zyvo::ui::WindowAspect what) override { inner_.WindowChanged(w, what); }
  void ControlChanged(zyvo::ui::DialogWindow& w, int id, zyvo::ui::ControlAspect what) override {
    inner_.ControlChanged(w, id, what);
  }
  void Repaint(zyvo::ui::DialogWindow& w, int id) override { inner_.Repaint(w, id); }
  void WindowDestroyed(zyvo::ui::DialogWindow& w) override { inner_.WindowDestroyed(w); }
  void RunModalLoop(zyvo::ui::DialogWindow& w) override {
    // Runs before the inner loop has played any action, so the dialog is open and its script still
    // untouched when the second call arrives. The template check keeps other dialogs from
    // triggering it.
    if (w.templateId() == IDD_UPDATE_PROPERTIES) reenter_();
    inner_.RunModalLoop(w);
  }
  bool DispatchOnePending() override { return inner_.DispatchOnePending(); }
  int ShowMessageBox(const zyvo::ui::MessageBoxRequest& r) override { return inner_.ShowMessageBox(r); }
  void Beep(UINT type) override { inner_.Beep(type); }
  void SetWaitCursor(bool shown) override { inner_.SetWaitCursor(shown); }
  int TextWidth(const zyvo::ui::DialogWindow& w, int id, std::u16string_view text) override {
    return inner_.TextWidth(w, id, text);
  }
  UINT ShowPopupMenu(const zyvo::ui::MenuRequest& r) override { return inner_.ShowPopupMenu(r); }
  std::optional<std::u16string> BrowseForFolder(const zyvo::ui::FolderBrowseRequest& r) override {
    return inner_.BrowseForFolder(r);
  }
  void SetClipboardText(std::u16string_view text) override { inner_.SetClipboardText(text); }
  std::optional<std::u16string> ClipboardText() override { return inner_.ClipboardText(); }

 private:
  // Held by reference and not owned, so the wrapped back end has to outlive this object.
  Backend& inner_;
  std::function<void()> reenter_;
};

TEST_F(UpdateProperties, ASecondCallWhileTheDialogIsShownBringsItForwardAndIsPending) {
  // Both calls go to this one object, which is what lets the second find the dialog already shown.
  const zyvo::ComPtr<IMivoraUpdater> updater = NewUpdater();
  HRESULT again = E_UNEXPECTED;
  zyvo::ui::ScriptedSession session("dialog 258\nclick 249\nclick 1\nend\n");
  // Created after the session so that CurrentBackend gives the scripted back end to wrap. The
  // lambda writes to again while the outer ShowProperties is still running.
  ReenteringBackend reentering(zyvo::ui::CurrentBackend(), [&] { again = updater->ShowProperties(); });
  zyvo::ui::Backend* scripted = zyvo::ui::ReplaceBackend(&reentering);
  EXPECT_EQ(updater->ShowProperties(), S_OK);
  EXPECT_EQ(again, E_PENDING);
  // Restored before the next call, so that the nested call is not made again, and before the
  // wrapper goes out of scope.
  zyvo::ui::ReplaceBackend(scripted);
  // Once it is closed, the same object shows it again (the script has run out: a cancel).
  EXPECT_EQ(updater->ShowProperties(), S_FALSE);

  const UiRecord record = session.record();
  // The two records come from the first and the last call; a dialog opened by the nested call
  // would have made a third.
  ASSERT_EQ(record.dialogs.size(), 2u) << "the second call showed no dialog of its own";
  EXPECT_TRUE(record.dialogs[0].foreground) << "brought forward by the second call";
  EXPECT_FALSE(record.dialogs[1].foreground);
  EXPECT_EQ(AutomaticUpdatesValue(), 1u);
}

}  // namespace
}  // namespace mivora::updates::testing
