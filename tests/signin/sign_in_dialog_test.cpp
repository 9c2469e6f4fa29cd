// The sign-in dialog as the token service shows it (GetToken of the
// registered library, the portal emulator behind it), with the scripted back
// end as the user: what it shows at start, the change and check box rules,
// "(Forget Me)", Sign In with the failure box, Cancel, the web links and
// "Trouble Connecting?".
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "resource_ids.h"
#include "run_program.h"
#include "token_service_fixture.h"
#include "ui/message_box.h"
#include "ui/scripted_session.h"

namespace mivora::signin::testing {
namespace {

// The shared portal is the one token_service_test.cpp registers for the program.

using zyvo::ui::ControlRecord;
using zyvo::ui::DialogRecord;
using zyvo::ui::UiRecord;

// What the token service remembers of a sign-in: set before the dialog opens
// (nothing is signed in), read back after it.
struct Stored {
  std::string user;
  std::string password;
  bool rememberName = false;
  bool rememberPassword = false;
  bool automatic = false;
};

// The script block of dialog 207 with the given actions, one per line.
std::string SignInScript(const std::string& actions) { return "dialog 207\n" + actions + "end\n"; }

// How the record shows a password box's text: one "*" per character.
std::string Masked(const std::string& password) { return std::string(password.size(), '*'); }

class SignInDialogTest : public TokenServiceFixture {
 protected:
  // Makes the token service show the dialog, driven by script, and gives what
  // happened; answer_ holds GetToken's outcome.
  UiRecord Run(const std::string& script, const Stored& stored = {}) {
    // Signing out first keeps a session or stored sign-in of an earlier run from answering
    // GetToken without the dialog. It has to come before the stored values are written, or it
    // would wipe them.
    NewSignOn()->SignOut(zyvoNuboTokenOptionNubo);
    // With the default Stored nothing is written at all, so the dialog opens in the state that
    // signing out leaves behind.
    if (!stored.user.empty() || stored.rememberName) {
      EXPECT_EQ(AdminOf(NewSignOn().Get())
                    ->SetStoredSignIn(zyvoNuboTokenOptionNubo, zyvo::Bstr(stored.user).Get(),
                                      zyvo::Bstr(stored.password).Get(), VariantBool(stored.rememberName),
                                      VariantBool(stored.rememberPassword), VariantBool(stored.automatic)),
                S_OK);
    }
    // Cleared after the preparation, so that TokenRequests counts just what GetToken and its
    // dialog cause.
    portal().ClearRequests();
    // The session has to exist before GetToken, which returns only when the dialog has ended; the
    // record is complete after that.
    zyvo::ui::ScriptedSession session(script);
    answer_ = GetToken(NewSignOn().Get());
    UiRecord record = session.record();
    // The message is evaluated only if the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(record.problems.empty()) << record.problems.front().message;
    return record;
  }

  // VARIANT_TRUE is -1, so a plain conversion of a bool, which gives 1, would not be the same
  // value.
  static VARIANT_BOOL VariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

  // What the token service remembers now. A check box's setting read back as
  // anything but VARIANT_TRUE or VARIANT_FALSE fails the test.
  Stored StoredNow() {
    zyvo::Bstr user, password;
    // Five is neither VARIANT_TRUE nor VARIANT_FALSE, so a flag that the call leaves unwritten is
    // caught by the check below.
    VARIANT_BOOL name = 5, remember = 5, automatic = 5;
    EXPECT_EQ(AdminOf(NewSignOn().Get())
                  ->GetStoredSignIn(zyvoNuboTokenOptionNubo, user.InOut(), password.InOut(), &name, &remember,
                                    &automatic),
              S_OK);
    for (const VARIANT_BOOL flag : {name, remember, automatic})
      EXPECT_TRUE(flag == VARIANT_TRUE || flag == VARIANT_FALSE) << flag;
    return {user.Utf8(), password.Utf8(), name == VARIANT_TRUE, remember == VARIANT_TRUE, automatic == VARIANT_TRUE};
  }

  // The one sign-in dialog of a run.
  static DialogRecord Dialog(const UiRecord& record) {
    EXPECT_EQ(record.dialogs.size(), 1u);
    // An expectation does not end the function, so a run without a dialog gets an empty record
    // here instead of reading the front of an empty list.
    if (record.dialogs.empty()) return {};
    EXPECT_EQ(record.dialogs.front().templateId, static_cast<UINT>(IDD_SIGN_IN));
    return record.dialogs.front();
  }

  // The reference points into the dialog passed in, which must stay alive while it is used. For an
  // unknown id the test fails, but the caller still gets a valid empty record, static so that the
  // reference does not dangle.
  static const ControlRecord& Control(const DialogRecord& dialog, int id) {
    static const ControlRecord missing{};
    const ControlRecord* control = dialog.control(id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control ? *control : missing;
  }

  // The entries' states in one line: "+" enabled, "-" disabled, "x" checked;
  // for "(Forget Me)" "+" is shown, "-" hidden.
  static std::string States(const DialogRecord& dialog) {
    // The order and the leading spaces are fixed because the tests compare the whole line. A
    // remembered name without a password reads "password+ name+x pass- auto- signin- forget+": the
    // name box is enabled and checked, while the other two boxes and Sign In are disabled.
    std::ostringstream out;
    auto enabled = [&](const char* name, int id) { out << name << (Control(dialog, id).enabled ? "+" : "-"); };
    auto box = [&](const char* name, int id) {
      enabled(name, id);
      if (Control(dialog, id).check == zyvo::ui::BST_CHECKED) out << "x";
    };
    enabled("password", IDC_SIGN_IN_PASSWORD);
    box(" name", IDC_REMEMBER_NAME);
    box(" pass", IDC_REMEMBER_PASSWORD);
    box(" auto", IDC_SIGN_IN_AUTOMATICALLY);
    enabled(" signin", zyvo::ui::IDOK);
    out << " forget" << (Control(dialog, IDC_FORGET_ME).visible ? "+" : "-");
    return out.str();
  }

  static std::string Text(const DialogRecord& dialog, int id) { return zyvo::Utf16ToUtf8(Control(dialog, id).text); }

  // Overwritten by each Run, so it has to be checked before the next one.
  Answer answer_;
};

// Scripts address controls by number, and the numbers have to agree with the dialog's template:
// 220 is the user name, 221 the password, 215, 217 and 219 the boxes for name, password and
// automatic sign-in, 223 "(Forget Me)", 236 "Trouble Connecting?" and 1 Sign In.
const std::string kNameAndPassword = "type 220 demo\ntype 221 x\n";

TEST_F(SignInDialogTest, OpensCentredOnTopWithTheLibrarysTextsAndTheStoredChoices) {
  struct Case {
    std::string name;
    Stored stored;
    std::string states;
  };
  // Each stored item opens up the next entries: a name enables the password entry and its own box,
  // and a password enables the other two boxes and Sign In. In the last case the stale password
  // cannot sign in by itself, so the dialog still appears, with the automatic box checked.
  const Case cases[] = {
      {"nothing remembered", {}, "password- name- pass- auto- signin- forget-"},
      {"a name without password", {"demo", "", true, false, false}, "password+ name+x pass- auto- signin- forget+"},
      {"name and password", {"demo", "stale", true, true, false}, "password+ name+x pass+x auto+ signin+ forget+"},
      {"a refused automatic sign-in", {"demo", "stale", true, true, true},
       "password+ name+x pass+x auto+x signin+ forget+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The script block has no actions, so it runs out as soon as the dialog is open and the states
    // are those at start.
    const DialogRecord dialog = Dialog(Run(SignInScript(""), c.stored));
    EXPECT_EQ(States(dialog), c.states);
    EXPECT_EQ(Text(dialog, IDC_SIGN_IN_USER_NAME), c.stored.user);
    EXPECT_EQ(Text(dialog, IDC_SIGN_IN_PASSWORD), Masked(c.stored.password));
    EXPECT_EQ(zyvo::Utf16ToUtf8(dialog.caption), "Mivora Online Sign In");
    EXPECT_EQ(Text(dialog, IDC_SIGN_IN_PROMPT), "Enter your username and password to sign in to Mivora Online.");
    EXPECT_TRUE(dialog.modal && dialog.shown && dialog.centred && dialog.topmost && dialog.foreground);
    EXPECT_EQ(dialog.result, zyvo::ui::IDCANCEL);
    EXPECT_EQ(answer_.hr, S_FALSE) << "ran out of script: a cancel";
    EXPECT_TRUE(answer_.message.Empty()) << answer_.message.Utf8();
  }
}

TEST_F(SignInDialogTest, TheEntriesEnableWhatTheyAllow) {
  struct Case {
    std::string actions;
    std::string states;
    std::string password;  // the password box's text at the end
  };
  // Emptying the password disables just what needs one and keeps the name box enabled. In the last
  // case the name is emptied and typed again: the password does not come back, so Sign In stays
  // disabled although a name is present.
  const Case cases[] = {
      {"type 220 demo\n", "password+ name+ pass- auto- signin- forget+", ""},
      {kNameAndPassword, "password+ name+ pass+ auto+ signin+ forget+", "x"},
      {kNameAndPassword + "type 221 \"\"\n", "password+ name+ pass- auto- signin- forget+", ""},
      // Emptying the name empties the password and clears every box.
      {kNameAndPassword + "click 219\ntype 220 \"\"\n", "password- name- pass- auto- signin- forget-", ""},
      {kNameAndPassword + "type 220 \"\"\ntype 220 demo\n", "password+ name+ pass- auto- signin- forget+", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    const DialogRecord dialog = Dialog(Run(SignInScript(c.actions)));
    EXPECT_EQ(States(dialog), c.states);
    EXPECT_EQ(Text(dialog, IDC_SIGN_IN_PASSWORD), Masked(c.password));
    // An action on a disabled control would not be reported as delivered, so this shows that each
    // typed or clicked control was enabled at its turn.
    for (const auto& action : dialog.actions) EXPECT_EQ(action.outcome, "delivered") << action.action;
  }
}

TEST_F(SignInDialogTest, EachCheckBoxSetsOrClearsTheOthersItDependsOn) {
  struct Case {
    std::string clicks;
    std::string states;
  };
  // Checking a box also checks those it needs: automatic needs the password, which needs the name,
  // so one click on 219 checks all three. Clearing works the other way: after 219, a click on 215
  // clears all three, one on 217 clears password and automatic but keeps the name, and a second
  // one on 219 clears just itself.
  const Case cases[] = {
      {"click 215\n", "password+ name+x pass+ auto+ signin+ forget+"},
      {"click 217\n", "password+ name+x pass+x auto+ signin+ forget+"},
      {"click 219\n", "password+ name+x pass+x auto+x signin+ forget+"},
      {"click 219\nclick 215\n", "password+ name+ pass+ auto+ signin+ forget+"},
      {"click 219\nclick 217\n", "password+ name+x pass+ auto+ signin+ forget+"},
      {"click 219\nclick 219\n", "password+ name+x pass+x auto+ signin+ forget+"},
      {"click 217\nclick 215\nclick 217\n", "password+ name+x pass+x auto+ signin+ forget+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks);
    EXPECT_EQ(States(Dialog(Run(SignInScript(kNameAndPassword + c.clicks)))), c.states);
  }
}

TEST_F(SignInDialogTest, SignInKeepsTheChoicesTheBoxesShowed) {
  const Stored remembered{"demo", "demo-password", true, true, false};
  struct Case {
    std::string actions;  // before Sign In
    Stored stored;        // before the dialog opens
    // The values expected in the store afterwards, which have to follow the boxes as they were
    // when Sign In was clicked.
    bool rememberName, rememberPassword, automatic;
  };
  const std::string entries = "type 220 demo\ntype 221 demo-password\n";
  const std::string renamed = "type 220 \"\"\n" + entries;  // the name emptied and typed again
  // Retyping the name starts from cleared boxes, so the fifth case remembers nothing although 219
  // had been clicked before. The sixth signs in with the stored password as the dialog offers it.
  // The seventh shows that a choice remembered earlier does not survive the renaming, and the
  // eighth that clicking 217 afterwards brings back name and password.
  const Case cases[] = {
      {entries, {}, false, false, false},
      {entries + "click 215\n", {}, true, false, false},
      {entries + "click 219\n", {}, true, true, true},
      {entries + "click 219\nclick 217\n", {}, true, false, false},
      {entries + "click 219\n" + renamed, {}, false, false, false},
      {"", remembered, true, true, false},
      {renamed, remembered, false, false, false},
      {renamed + "click 217\n", remembered, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions + (c.stored.user.empty() ? "" : " (remembered before)"));
    const DialogRecord dialog = Dialog(Run(SignInScript(c.actions + "click 1\n"), c.stored));
    EXPECT_EQ(dialog.result, zyvo::ui::IDOK);
    ASSERT_EQ(answer_.hr, S_OK) << answer_.message.Utf8();
    EXPECT_FALSE(answer_.token.Empty());
    // One request also for the remembered cases: with automatic sign-in off, the stored password
    // is not tried before the dialog opens.
    EXPECT_EQ(TokenRequests().size(), 1u);

    const Stored now = StoredNow();
    EXPECT_EQ(now.rememberName, c.rememberName);
    EXPECT_EQ(now.rememberPassword, c.rememberPassword);
    EXPECT_EQ(now.automatic, c.automatic);
    // An unchecked box has to remove what was stored before as well as save nothing new, which the
    // seventh case shows, as its store held "demo" at the start.
    EXPECT_EQ(now.user, c.rememberName ? "demo" : "");
    EXPECT_EQ(now.password, c.rememberPassword ? "demo-password" : "");
  }
}

TEST_F(SignInDialogTest, ForgetMeEmptiesTheDialogWhichStaysOpenAndACancelForgetsTheStoredUser) {
  // The middle click goes to a box that "(Forget Me)" has just disabled, and the escape shows that
  // the dialog still takes input after it.
  const UiRecord record = Run(SignInScript("click 223\nclick 215\nescape\n"), {"demo", "stale", true, true, false});
  const DialogRecord dialog = Dialog(record);
  EXPECT_EQ(States(dialog), "password- name- pass- auto- signin- forget-");
  EXPECT_EQ(Text(dialog, IDC_SIGN_IN_USER_NAME), "");
  EXPECT_EQ(Text(dialog, IDC_SIGN_IN_PASSWORD), "");
  // An action that could not be delivered is recorded too, so there are three; the stop here
  // protects the indexing below.
  ASSERT_EQ(dialog.actions.size(), 3u);
  EXPECT_EQ(dialog.actions[0].outcome, "delivered");
  EXPECT_NE(dialog.actions[1].outcome, "delivered") << "a disabled box cannot be clicked";
  EXPECT_EQ(dialog.actions[2].outcome, "delivered") << "still open after (Forget Me)";
  EXPECT_EQ(dialog.result, zyvo::ui::IDCANCEL);
  EXPECT_EQ(answer_.hr, S_FALSE);

  // The stored user is gone although the dialog ended with a cancel, so cancelling does not undo
  // "(Forget Me)".
  const Stored now = StoredNow();
  EXPECT_EQ(now.user, "");
  EXPECT_EQ(now.password, "");
  EXPECT_FALSE(now.rememberName);
}

TEST_F(SignInDialogTest, ARefusalShowsTheFailureBoxAndLeavesTheDialogOpenWithTheEntries) {
  struct Case {
    std::string name;
    std::optional<std::string> reply;  // nothing: the real service
    std::string message;
  };
  // A refusal by the service passes its message and details on in the box, while a reply that
  // cannot be read gives just the general connection message.
  const Case cases[] = {
      {"wrong password", std::nullopt,
       "Error signing on to Mivora Online.\r\n\r\nMessage\t: Unable to generate token.\r\nDetails\t: Invalid "
       "username or password."},
      {"unreadable reply", "<html>portal down</html>", "Unable to connect to Mivora Online."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A forced reply stays in force on the portal until it is cleared, so the case with the real
    // service clears it first instead of relying on the order of the cases.
    if (c.reply) ForceTokenReply(*c.reply);
    else portal().ClearFaults();
    // The click on Sign In brings up the failure box, and the last action answers that box, not
    // the dialog. The script then runs out with the dialog open, so the states checked below are
    // those after the refusal.
    const UiRecord record = Run(SignInScript("type 220 demo\ntype 221 wrong\nclick 217\nclick 1\nanswer IDOK\n"));
    const DialogRecord dialog = Dialog(record);
    ASSERT_EQ(record.messageBoxes.size(), 1u);
    const zyvo::ui::MessageBoxRecord& box = record.messageBoxes.front();
    EXPECT_EQ(zyvo::Utf16ToUtf8(box.caption), "Sign On Failure");
    EXPECT_EQ(zyvo::Utf16ToUtf8(box.text), c.message);
    // Compared as a whole, so the box has the exclamation icon and no button choice beyond the
    // default single OK.
    EXPECT_EQ(box.flags, zyvo::ui::MB_ICONEXCLAMATION);
    EXPECT_EQ(box.ownerTemplateId, static_cast<UINT>(IDD_SIGN_IN));
    EXPECT_EQ(box.answer, zyvo::ui::IDOK);
    EXPECT_EQ(record.waitCursors, 1);

    EXPECT_EQ(Text(dialog, IDC_SIGN_IN_USER_NAME), "demo");
    EXPECT_EQ(Text(dialog, IDC_SIGN_IN_PASSWORD), Masked("wrong"));
    EXPECT_EQ(States(dialog), "password+ name+x pass+x auto+ signin+ forget+") << "enabled again";
    for (int label : {IDC_SIGN_IN_NAME_LABEL, IDC_SIGN_IN_PASSWORD_LABEL})
      EXPECT_TRUE(Control(dialog, label).enabled) << label;
    EXPECT_EQ(dialog.ending, "script ran out") << "open until the script ran out";
    EXPECT_EQ(answer_.hr, S_FALSE) << "then a cancel, which drops the failure's message";
    EXPECT_TRUE(answer_.message.Empty()) << answer_.message.Utf8();
  }
  // The portal is shared with the other tests, so a forced reply must not outlive this one.
  portal().ClearFaults();
}

TEST_F(SignInDialogTest, AfterARefusalTheUserCanCorrectThePasswordAndSignIn) {
  // Enter acts as Sign In. The first one is refused and its box answered, then just the password
  // is typed again and the second one succeeds, which makes one failure box and two token
  // requests.
  const UiRecord record =
      Run(SignInScript("type 220 demo\ntype 221 wrong\nenter\nanswer IDOK\ntype 221 demo-password\nenter\n"));
  const DialogRecord dialog = Dialog(record);
  EXPECT_EQ(record.messageBoxes.size(), 1u);
  EXPECT_EQ(dialog.result, zyvo::ui::IDOK);
  EXPECT_EQ(TokenRequests().size(), 2u);
  ASSERT_EQ(answer_.hr, S_OK);
  EXPECT_FALSE(answer_.token.Empty());
  EXPECT_TRUE(answer_.message.Empty());
  // The scripted session ended with Run, so this answer comes without the user and through a new
  // sign-on object.
  EXPECT_EQ(GetToken(NewSignOn().Get()).hr, S_OK) << "the session is the token service's now";
}

// The portal takes its time: while the token request waits, the dialog's
// input is dispatched; Sign In, the entries and the boxes take none of it, and
// Escape or the close box take effect once the request has returned, with or
// without a token, and no failure box.
TEST_F(SignInDialogTest, InputDuringTheRequestIsDispatchedAndACancelWaitsForItsEnd) {
  zyvo::portal::ResponseFaults slow;
  // The delay keeps the request waiting long enough for the wait to wake twice, which is when the
  // script delivers its next action.
  slow.firstByteDelay = std::chrono::milliseconds(500);
  portal().SetFaults("/sharing/generateToken", slow);
  struct Case {
    std::string password;
    std::string during;  // delivered by the second wait's wake after the click on Sign In
    std::string outcome;
    int result;
    HRESULT hr;
  };
  // The first four try to change or repeat the sign-in and are turned away, so it completes as if
  // nothing had happened. The last three cancel, and the outcome is the same whether the request
  // brought a token or a refusal.
  const Case cases[] = {
      {"demo-password", "click 1", "control disabled", zyvo::ui::IDOK, S_OK},
      {"demo-password", "enter", "control disabled", zyvo::ui::IDOK, S_OK},
      {"demo-password", "type 221 other", "control disabled", zyvo::ui::IDOK, S_OK},
      {"demo-password", "click 219", "control disabled", zyvo::ui::IDOK, S_OK},
      {"demo-password", "escape", "delivered", zyvo::ui::IDCANCEL, S_FALSE},
      {"demo-password", "close", "delivered", zyvo::ui::IDCANCEL, S_FALSE},
      {"wrong", "escape", "delivered", zyvo::ui::IDCANCEL, S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during + " (" + c.password + ")");
    // The line "after 2 reports" holds the last action back until the request is under way;
    // without it the action would not test input during the wait.
    const UiRecord record =
        Run(SignInScript("type 220 demo\ntype 221 " + c.password + "\nclick 1\nafter 2 reports\n" + c.during + "\n"));
    const DialogRecord dialog = Dialog(record);
    // Two entries typed, the click on Sign In and the action during the request make four; the
    // last one, at index 3, is the one under test.
    ASSERT_EQ(dialog.actions.size(), 4u) << "nothing was dispatched during the request";
    EXPECT_EQ(dialog.actions[3].outcome, c.outcome);
    EXPECT_EQ(dialog.result, c.result);
    EXPECT_EQ(answer_.hr, c.hr) << answer_.message.Utf8();
    // A cancel wins over a token that has already arrived: the caller gets S_FALSE and an empty
    // token even with the right password.
    EXPECT_EQ(answer_.token.Empty(), c.hr != S_OK);
    EXPECT_EQ(TokenRequests().size(), 1u);
    // This covers the wrong password too, since the cancel takes the place of the failure box.
    EXPECT_TRUE(record.messageBoxes.empty());
    EXPECT_TRUE(Control(dialog, zyvo::ui::IDOK).enabled) << "enabled again after the request";
  }
}

TEST_F(SignInDialogTest, EscapeAndTheCloseBoxCancel) {
  for (const std::string ending : {"escape", "close"}) {
    SCOPED_TRACE(ending);
    const UiRecord record = Run(SignInScript(kNameAndPassword + ending + "\n"));
    const DialogRecord dialog = Dialog(record);
    EXPECT_EQ(dialog.result, zyvo::ui::IDCANCEL);
    // Empty because the user's action ended the dialog; a dialog closed for want of further
    // actions says "script ran out".
    EXPECT_EQ(dialog.ending, "");
    EXPECT_EQ(dialog.actions.back().outcome, "delivered");
    EXPECT_EQ(answer_.hr, S_FALSE);
    EXPECT_TRUE(answer_.token.Empty());
    EXPECT_TRUE(TokenRequests().empty());
  }
}

TEST_F(SignInDialogTest, TheWebLinksOpenTheirPagesAndTheOthersNotifyTheDialog) {
  const UiRecord record = Run(SignInScript("click 209\nclick 211\n"));
  // Comparing the whole list checks the order of the two clicks and that no other page was opened.
  EXPECT_EQ(record.opens, (std::vector<std::string>{"https://accounts.zyvo.example/password/reset",
                                                    "http://online.mivora.example/home/"}));
  const DialogRecord dialog = Dialog(record);
  for (int id : {IDC_FORGOT_PASSWORD, IDC_GET_NEW_ACCOUNT}) {
    SCOPED_TRACE(id);
    const auto& link = Control(dialog, id).link;
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->action, zyvo::ui::LinkOptions::Action::OpenAddress);
    EXPECT_TRUE(link->underlined && link->tooltip);
  }
  // These two carry no address because the dialog itself handles their clicks.
  for (int id : {IDC_FORGET_ME, IDC_TROUBLE_CONNECTING}) {
    SCOPED_TRACE(id);
    const auto& link = Control(dialog, id).link;
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->action, zyvo::ui::LinkOptions::Action::NotifyDialog);
    EXPECT_FALSE(link->underlined || link->tooltip);
    EXPECT_TRUE(link->address.empty());
  }
}

TEST_F(SignInDialogTest, TroubleConnectingWithoutTheTestProgramOnlyBeeps) {
  const UiRecord record = Run(SignInScript("click 236\n"));
  // The comparison with a list of one asks for exactly one beep with the exclamation sound.
  EXPECT_EQ(record.beeps, (std::vector<UINT>{zyvo::ui::MB_ICONEXCLAMATION}));
  EXPECT_TRUE(record.opens.empty());
  EXPECT_TRUE(record.messageBoxes.empty());
  EXPECT_EQ(Dialog(record).actions.front().outcome, "delivered");
}

// A stand-in for the connection test program that writes down its arguments
// and working folder into the file MARKER names, then ends.
TEST_F(SignInDialogTest, TroubleConnectingStartsTheTestProgramOfTheSharedProgramFiles) {
  const std::string bin = profile.Path("common/Mivora/bin");
  std::filesystem::create_directories(bin);
  const std::string program = bin + "/MivoraConnectionTest";
  const std::string marker = profile.Path("tmp/connection-test-started");
  // The text goes to a ".part" file that is then renamed, so the marker appears only when it is
  // complete and the waiting loop cannot read half a line. With no arguments "$# $*" gives "0", a
  // space and nothing more.
  std::ofstream(program) << "#!/bin/sh\necho \"$# $*\" > \"$MARKER.part\"\nmv \"$MARKER.part\" \"$MARKER\"\n";
  // Without the execute permission the script could not be started as a program.
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  // Set before the dialog runs, so that the started program inherits it.
  profile.Set("MARKER", marker);

  const UiRecord record = Run(SignInScript("click 236\n"));
  EXPECT_TRUE(record.beeps.empty());
  // The program runs on its own; it is given a minute to leave its mark.
  for (int i = 0; i < 600 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // If the marker never appeared, the stream fails to open and reading the line fails too, which
  // gives the message below.
  std::ifstream in(marker);
  std::string line;
  ASSERT_TRUE(std::getline(in, line)) << "the test program was not started";
  EXPECT_EQ(line, "0 ") << "started without arguments";
}

// mivora signin without --user, in a process whose user interface is a
// script: the dialog signs in, and the session is the next process's.
TEST_F(SignInDialogTest, MivoraSignInAsksWithTheDialog) {
  const std::string script = profile.Path("tmp/sign-in.script");
  const std::string record = profile.Path("tmp/sign-in.record");
  std::ofstream(script) << SignInScript("type 220 demo\ntype 221 demo-password\nclick 219\nenter\n");
  // The program reads its script from one file and writes its record to another, both named in the
  // environment, since the test's own scripted session does not reach into another process.
  profile.Set("ZYVO_UI", "scripted");
  profile.Set("ZYVO_UI_SCRIPT", script);
  profile.Set("ZYVO_UI_RECORD", record);
  const std::string mivora = zyvo::testing::BuildProgram("mivora");

  const zyvo::testing::ProgramResult signedIn = zyvo::testing::RunProgram(mivora, {"signin"});
  EXPECT_EQ(signedIn.exitCode, 0) << signedIn.output;
  EXPECT_NE(signedIn.output.find("signed in as demo until "), std::string::npos) << signedIn.output;
  std::ifstream in(record);
  const std::string lines((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(lines.find("{\"dialog\":207,"), std::string::npos) << lines;
  // The result 1 is IDOK, so the dialog ended through Sign In and not through a cancel.
  EXPECT_NE(lines.find("\"result\":1,"), std::string::npos) << lines;
  // The password is in neither the box's text nor the typing of it.
  EXPECT_EQ(lines.find("demo-password"), std::string::npos) << lines;
  // The mask has one star for each of the password's 13 characters, so the record shows its length
  // but not its text.
  EXPECT_NE(lines.find("{\"id\":221,\"kind\":\"edit\",\"text\":\"" + Masked("demo-password") + "\""),
            std::string::npos)
      << lines;
  // The record is JSON, so the quotes around the typed text appear escaped with a backslash.
  EXPECT_NE(lines.find("\"action\":\"type 221 \\\"" + Masked("demo-password") + "\\\"\""), std::string::npos)
      << lines;
  struct stat st{};
  ASSERT_EQ(stat(record.c_str(), &st), 0);
  // Reading and writing for the owner and nothing for anyone else, as the record tells what the
  // user entered.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second process finds the user, so the session outlived the one that showed the dialog.
  const zyvo::testing::ProgramResult token = zyvo::testing::RunProgram(mivora, {"token"});
  EXPECT_EQ(token.exitCode, 0) << token.output;
  EXPECT_NE(token.output.find("user     demo"), std::string::npos) << token.output;
}

// A German user interface: the template and the prompt come from the German
// resource library of the shared program files folder.
TEST_F(SignInDialogTest, InGermanTheDialogComesFromTheTranslation) {
  const std::string de = profile.Path("common/Mivora/bin/de");
  std::filesystem::create_directories(de);
  // The copy has to be in place before the program starts, because it looks for the translation in
  // this test's own folder.
  std::filesystem::copy_file(ZYVO_BUILD_DIR "/common/Mivora/bin/de/ResMivoraFileHelper.so",
                             de + "/ResMivoraFileHelper.so");
  profile.Set("LANG", "de_DE.UTF-8");
  // These variables take precedence over LANG, so a value inherited from the tester's environment
  // could replace the German chosen above. They are removed altogether and not just left empty.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
    profile.Set(name, "");
    unsetenv(name);
  }
  const std::string script = profile.Path("tmp/sign-in.script");
  const std::string record = profile.Path("tmp/sign-in.record");
  std::ofstream(script) << SignInScript("escape\n");
  profile.Set("ZYVO_UI", "scripted");
  profile.Set("ZYVO_UI_SCRIPT", script);
  profile.Set("ZYVO_UI_RECORD", record);

  const zyvo::testing::ProgramResult cancelled =
      zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"signin"});
  // Exit code 3 stands for a cancelled sign-in, which the escape in the script brings about.
  EXPECT_EQ(cancelled.exitCode, 3) << cancelled.output;
  std::ifstream in(record);
  const std::string lines((std::istreambuf_iterator<char>(in)), {});
  // The expected prompt stops at its first comma and has no closing quote, so it matches as the
  // beginning of a longer text.
  for (const char* german : {"\"caption\":\"Anmeldung bei Mivora Online\"", "\"text\":\"Benutzernamen speichern\"",
                             "\"text\":\"Geben Sie Ihren Benutzernamen und Ihr Kennwort ein,",
                             "\"text\":\"Verbindungsprobleme?\""})
    EXPECT_NE(lines.find(german), std::string::npos) << german << "\n" << lines;
}

}  // namespace
}  // namespace mivora::signin::testing
