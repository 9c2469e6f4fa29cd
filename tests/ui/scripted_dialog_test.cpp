// A modal dialog driven by a script: typing, clicks, Escape, the close box,
// links, message box answers, and what a user could not do being refused.
#include <gtest/gtest.h>

#include <string>

#include "test_dialogs.h"
#include "ui/scripted_session.h"

namespace zyvo::ui::testing {
namespace {

// Plays short text scripts against dialogs, message boxes and wait cursors, then compares what was
// recorded with what the script should have caused. In each test a ScriptedSession takes the
// script first, the dialog or box then runs and meets the scripted input, and session.record() is
// read for outcomes, control states and script lines. The dialog's own return value and counters
// are checked beside the record, so a click must both be logged and reach the handler.
DialogRecord OnlyDialog(const UiRecord& record) {
  // ASSERT_EQ works only in functions that return void, hence the non-fatal check: with two
  // dialogs the mismatch is reported and the first is still returned.
  EXPECT_EQ(record.dialogs.size(), 1u);
  // The result is a copy, so it does not depend on how long the record passed in lives; a const
  // reference bound to it keeps the copy alive for the rest of the test.
  return record.dialogs.front();
}

TEST(ScriptedModalDialog, TypingClickingAndARefusedSignInEndWithOk) {
  ScriptedSession session(R"(
dialog 300
  type 220 "alice"
  type 221 wrong
  click 215          # Remember my name
  click 1            # Sign In: refused by the box below
  answer IDOK
  type 221 "right"
  click 1
end
)");
  SignInDialog dialog;
  EXPECT_EQ(dialog.Run(), IDOK);
  EXPECT_EQ(dialog.failedAttempts, 1);

  const UiRecord record = session.record();
  EXPECT_TRUE(record.problems.empty());
  const DialogRecord& shown = OnlyDialog(record);
  EXPECT_EQ(shown.templateId, kSignInDialog);
  EXPECT_EQ(shown.caption, u"Sign In to the Test Portal");
  EXPECT_TRUE(shown.modal);
  EXPECT_TRUE(shown.shown);
  EXPECT_FALSE(shown.open);
  EXPECT_TRUE(shown.centred);
  EXPECT_TRUE(shown.topmost);
  EXPECT_TRUE(shown.foreground);
  EXPECT_EQ(shown.result, IDOK);
  // Empty means the dialog ended by its own handling of the input; a dialog the session had to end
  // carries a reason here, such as "script ran out".
  EXPECT_TRUE(shown.ending.empty());
  EXPECT_EQ(shown.scriptLine, 2);
  EXPECT_EQ(shown.control(kName)->text, u"alice");
  EXPECT_EQ(shown.control(kPassword)->text, u"*****") << "the password box as it shows itself";
  EXPECT_EQ(shown.control(kRememberName)->check, BST_CHECKED);
  EXPECT_TRUE(shown.control(kSignIn)->enabled);
  EXPECT_TRUE(shown.control(kForgetMe)->visible);
  // Five actions, the answer to the message box among them, lead up to the second password; that
  // one and the last click make seven.
  ASSERT_EQ(shown.actions.size(), 7u);
  for (const ActionRecord& action : shown.actions)
    EXPECT_EQ(action.outcome, action.action == "answer IDOK" ? "answered" : "delivered") << action.action;
  EXPECT_EQ(shown.actions[0].action, "type 220 \"alice\"");
  // The script has this word without quotes; the record adds them and masks the text with one star
  // per character, five for "wrong".
  EXPECT_EQ(shown.actions[1].action, "type 221 \"*****\"") << "typing into a password box, masked";
  EXPECT_EQ(shown.actions[5].action, "type 221 \"*****\"");

  ASSERT_EQ(record.messageBoxes.size(), 1u);
  const MessageBoxRecord& box = record.messageBoxes.front();
  EXPECT_EQ(box.caption, u"Sign On Failure");
  EXPECT_EQ(box.text, u"The password is wrong.");
  EXPECT_EQ(box.flags, MB_ICONEXCLAMATION);
  EXPECT_EQ(box.ownerTemplateId, kSignInDialog);
  EXPECT_EQ(box.answer, IDOK);
  EXPECT_EQ(box.scriptLine, 7);
  // Matches the two clicks on Sign In, the refused one and the accepted one.
  EXPECT_EQ(record.waitCursors, 2);
}

// Starts with the first button of each group checked and counts the clicks
// it hears.
class ChoicesDialog : public Dialog {
 public:
  int clicks = 0;
  int Run() { return DoModal(TestResources(), 303, nullptr); }

 protected:
  bool OnInitDialog() override {
    // The two groups are 320 to 322 and 323 to 324, so every case starts from "x..x.".
    SetCheck(320, BST_CHECKED);
    SetCheck(323, BST_CHECKED);
    return true;
  }
  void OnCommand(int id, int notification) override {
    // Cancel is left out of the count because each script ends with an escape, which would
    // otherwise add one to every case.
    if (notification == BN_CLICKED && id != IDCANCEL) ++clicks;
    if (id == IDCANCEL) EndDialog(IDCANCEL);
  }
};

TEST(ScriptedModalDialog, AnAutomaticRadioButtonChecksItselfAndClearsItsGroup) {
  struct Case {
    const char* clicks;
    const char* checked;  // of 320..324, "x" checked
  };
  const Case cases[] = {
      {"", "x..x."},
      {"click 321\n", ".x.x."},
      {"click 321\nclick 321\n", ".x.x."},   // a checked one stays checked
      {"click 324\n", "x...x"},               // the other group is left alone
      {"click 321\nclick 320\n", "x..x."},
      {"click 322\n", "x..x."},               // not automatic: the dialog decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks);
    ScriptedSession session(std::string("dialog 303\n") + c.clicks + "escape\nend\n");
    ChoicesDialog dialog;
    EXPECT_EQ(dialog.Run(), IDCANCEL);
    const DialogRecord shown = OnlyDialog(session.record());
    std::string checked;
    // Position in the string is the control id less 320, so "x...x" means that 320 and 324 are
    // checked.
    for (int id = 320; id <= 324; ++id) checked += shown.control(id)->check == BST_CHECKED ? 'x' : '.';
    EXPECT_EQ(checked, c.checked);
    // Each "click 32n" line is ten characters with its line break, so the length divided by 10 is
    // the number of clicks: 20 characters give 2. The handler hears every click, even when the
    // button was already checked or is not automatic. A new case must keep to lines of this
    // length.
    EXPECT_EQ(dialog.clicks, static_cast<int>(std::string(c.clicks).size() / 10));
  }
}

TEST(ScriptedModalDialog, EscapeAndTheCloseBoxCancel) {
  for (const char* ending : {"escape", "close"}) {
    // This block names its dialog by quoted text, where the other tests use the number 300.
    ScriptedSession session("dialog \"Test Sign In\"\n  type 220 bob\n  " + std::string(ending) + "\nend\n");
    SignInDialog dialog;
    EXPECT_EQ(dialog.Run(), IDCANCEL) << ending;
    const DialogRecord shown = OnlyDialog(session.record());
    EXPECT_TRUE(shown.ending.empty()) << ending;
    EXPECT_EQ(shown.control(kName)->text, u"bob");
    ASSERT_EQ(shown.actions.size(), 2u);
    EXPECT_EQ(shown.actions[1].outcome, "delivered") << ending;
  }
}

TEST(ScriptedModalDialog, EnterPressesTheDefaultButtonWhenItIsEnabled) {
  ScriptedSession session("dialog 300\n enter\n type 220 carol\n type 221 right\n enter\nend\n");
  SignInDialog dialog;
  EXPECT_EQ(dialog.Run(), IDOK);
  const DialogRecord shown = OnlyDialog(session.record());
  ASSERT_EQ(shown.actions.size(), 4u);
  // The first Enter comes before any name or password, while Sign In is still disabled. It is
  // logged as refused and the dialog stays open for the typing that follows.
  EXPECT_EQ(shown.actions[0].outcome, "control disabled");
  EXPECT_EQ(shown.actions[3].outcome, "delivered");
}

// Each line is something a user could not do; the dialog hears nothing of it
// and the script goes on.
TEST(ScriptedModalDialog, InputAUserCouldNotGiveIsRefused) {
  struct Case {
    const char* action;
    const char* outcome;
  };
  const Case cases[] = {
      {"click 1", "control disabled"},         // Sign In without name and password
      {"type 221 secret", "control disabled"},  // the password box before a name
      {"type 229 text", "not an edit"},         // a label
      {"click 229", "not clickable"},           // a label that is no link
      {"click 999", "no such control"},
      {"click 223", "control hidden"},          // "(Forget Me)" is hidden without a name
  };
  for (const Case& c : cases) {
    // The added escape ends the dialog and, as the second recorded action, shows that a refused
    // line does not stop the script.
    ScriptedSession session(std::string("dialog 300\n") + c.action + "\nescape\nend\n");
    SignInDialog dialog;
    EXPECT_EQ(dialog.Run(), IDCANCEL) << c.action;
    const DialogRecord shown = OnlyDialog(session.record());
    ASSERT_EQ(shown.actions.size(), 2u) << c.action;
    EXPECT_EQ(shown.actions[0].outcome, c.outcome) << c.action;
    // Matters most for "type 221 secret": refused text must not end up in the control either.
    EXPECT_EQ(shown.control(kPassword)->text, u"") << c.action;
    EXPECT_EQ(dialog.forgetMeClicks, 0);
  }
}

TEST(ScriptedModalDialog, ALinkNotifiesTheDialogOrOpensItsAddressThroughTheShell) {
  // The name has to be typed first, since 223 stays hidden without one. Clicking it makes the
  // dialog clear the name, which hides the link again.
  ScriptedSession session("dialog 300\n type 220 dave\n click 223\n click 209\n escape\nend\n");
  SignInDialog dialog;
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_EQ(dialog.forgetMeClicks, 1);

  const UiRecord record = session.record();
  const DialogRecord& shown = OnlyDialog(record);
  EXPECT_EQ(shown.control(kName)->text, u"");  // forgotten
  EXPECT_FALSE(shown.control(kForgetMe)->visible);
  ASSERT_TRUE(shown.control(kForgetMe)->link.has_value());
  EXPECT_EQ(shown.control(kForgetMe)->link->action, LinkOptions::Action::NotifyDialog);
  EXPECT_FALSE(shown.control(kForgetMe)->link->underlined);
  ASSERT_TRUE(shown.control(kForgotPassword)->link.has_value());
  EXPECT_EQ(shown.control(kForgotPassword)->link->address, kResetAddress);
  // Only one of the two link clicks opens an address. The other, set to NotifyDialog, shows up in
  // forgetMeClicks instead.
  ASSERT_EQ(record.opens.size(), 1u);
  EXPECT_EQ(record.opens.front(), "https://accounts.example.test/reset");
}

TEST(ScriptedModalDialog, WithoutActionsLeftTheDialogEndsUnansweredAsWithoutADisplay) {
  struct Case {
    const char* script;
    const char* ending;
  };
  const Case cases[] = {
      {"dialog 300\n type 220 erin\nend\n", "script ran out"},
      {"dialog 999\n escape\nend\n", "no script"},  // a block for another dialog
      {"", "no script"},
      {"dialog 300\n after 2 reports\n escape\nend\n", "waits for reports"},  // no transfer runs
  };
  for (const Case& c : cases) {
    ScriptedSession session(c.script);
    SignInDialog dialog;
    // The return value is the same as for a real Escape, so only the recorded ending tells an
    // unanswered dialog from a cancelled one.
    EXPECT_EQ(dialog.Run(), IDCANCEL) << c.script;
    const DialogRecord shown = OnlyDialog(session.record());
    EXPECT_EQ(shown.ending, c.ending) << c.script;
    EXPECT_EQ(shown.result, IDCANCEL);
  }
}

TEST(ScriptedModalDialog, BlocksAreTakenInScriptOrderByTheDialogsTheyName) {
  ScriptedSession session(
      "dialog 300\n type 220 first\n escape\nend\n"
      "dialog 300\n type 220 second\n type 221 right\n click 1\nend\n");
  SignInDialog one, two;
  EXPECT_EQ(one.Run(), IDCANCEL);
  EXPECT_EQ(two.Run(), IDOK);
  const UiRecord record = session.record();
  ASSERT_EQ(record.dialogs.size(), 2u);
  EXPECT_EQ(record.dialogs[0].control(kName)->text, u"first");
  EXPECT_EQ(record.dialogs[1].control(kName)->text, u"second");
  EXPECT_EQ(record.dialogs[1].scriptLine, 5);
}

TEST(ScriptedMessageBox, AnswersComeFromTheScriptOrTheDefaultButton) {
  ScriptedSession session(R"(
answer IDNO "Delete"          # only a box that mentions Delete
answer escape "Retry"
answer IDRETRY "Done"         # not a button of an OK box: the default answers
)");
  EXPECT_EQ(MessageBox(nullptr, u"Keep going?", u"Question", MB_YESNO | MB_DEFBUTTON2), IDNO);  // default
  // The filter matches the box's text here and the caption for "Retry" below. IDNO must come from
  // the script, as the default of this box is Yes.
  EXPECT_EQ(MessageBox(nullptr, u"Delete the file?", u"Files", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(nullptr, u"Try again?", u"Retry", MB_RETRYCANCEL), IDCANCEL);  // escape
  EXPECT_EQ(MessageBox(nullptr, u"Done.", u"Info", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(MessageBox(nullptr, u"Again?", u"Question", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);

  const UiRecord record = session.record();
  ASSERT_EQ(record.messageBoxes.size(), 5u);
  const int lines[] = {0, 2, 3, 0, 0};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(record.messageBoxes[i].scriptLine, lines[i]) << i;
  EXPECT_EQ(record.messageBoxes[3].flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(record.messageBoxes[3].ownerTemplateId, 0u);
  ASSERT_EQ(record.problems.size(), 1u);
  EXPECT_EQ(record.problems.front().line, 4);
  EXPECT_EQ(record.problems.front().message, "IDRETRY is not a button of this box");
}

TEST(ScriptedMessageBox, BeepsAreRecordedInOrder) {
  ScriptedSession session("");
  EXPECT_TRUE(MessageBeep(MB_ICONQUESTION));
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  EXPECT_TRUE(MessageBeep(MB_SIMPLEBEEP));
  // The whole values are compared in call order, including MB_SIMPLEBEEP, which has all 32 bits
  // set.
  const std::vector<UINT> expected{MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_SIMPLEBEEP};
  EXPECT_EQ(session.record().beeps, expected);
}

TEST(ScriptedWaitCursor, NestedWaitCursorsShowItOnceUntilTheLastGoes) {
  ScriptedSession session("");
  {
    WaitCursor outer;
    WaitCursor inner;
    inner.Restore();
    inner.Restore();  // a second restore changes nothing
  }
  // Counts how often the cursor appeared, not how many WaitCursor objects there were: inner began
  // while outer was already showing it.
  EXPECT_EQ(session.record().waitCursors, 1);
  WaitCursor again;
  // Both earlier objects are gone by now, so this one makes the cursor appear anew and the count
  // goes from 1 to 2.
  EXPECT_EQ(session.record().waitCursors, 2);
}

}  // namespace
}  // namespace zyvo::ui::testing
