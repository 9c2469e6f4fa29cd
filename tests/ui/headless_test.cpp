// The back end without a display: modal dialogs end with IDCANCEL at once,
// boxes go to standard error and answer with their default button, and
// nothing is ever pending.
#include <gtest/gtest.h>

#include "details_dialog.h"
#include "test_dialogs.h"
#include "ui/clipboard.h"
#include "ui/headless_backend.h"

namespace zyvo::ui::testing {
namespace {

// Runs dialogs, message boxes, menus and the clipboard through a HeadlessBackend that the fixture
// installs for the length of one test. headless_ is declared before replaced_, so it is
// constructed before ReplaceBackend receives its address, and the earlier backend goes back in the
// destructor body, while headless_ still exists. The tests then compare return values, captured
// standard error and the state the dialogs are left in.
class Headless : public ::testing::Test {
 protected:
  Headless() : replaced_(ReplaceBackend(&headless_)) {}
  ~Headless() override { ReplaceBackend(replaced_); }

 private:
  HeadlessBackend headless_;
  Backend* replaced_;
};

TEST_F(Headless, AModalDialogIsInitialisedAndCancelledAtOnce) {
  SignInDialog dialog;
  dialog.remembered = u"frank";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[no display] dialog \"Sign In to the Test Portal\" cancelled\n");
  // The window is gone once Run returns, but the dialog object and its fields can still be read.
  EXPECT_EQ(dialog.handle(), nullptr);
  EXPECT_EQ(dialog.failedAttempts, 0);
}

TEST_F(Headless, AModelessDialogLivesWithNothingPending) {
  TransferDialog dialog;
  ASSERT_TRUE(dialog.Start(1000));
  int dispatched = 0;
  // No message is dispatched, so no Cancel arrives and all five reports go through; at 100 each
  // they leave the bar at 500 of 1000.
  EXPECT_EQ(RunTransfer(dialog, 5, dispatched), 5);
  EXPECT_EQ(dispatched, 0);
  EXPECT_EQ(dialog.ProgressPosition(kBar), 500);
  EXPECT_EQ(dialog.ItemText(kBytes), u"Processed 500");
  EXPECT_EQ(dialog.ItemText(kBytes, 4), u"Proc");
}

TEST_F(Headless, AMessageBoxGoesToStandardErrorAndTheDefaultButtonAnswers) {
  struct Case {
    UINT flags;
    int answer;
  };
  // Without an MB_DEFBUTTON flag the first button answers. The flag counts along the box's own
  // buttons: the third of Yes, No, Cancel gives IDCANCEL.
  const Case cases[] = {
      {MB_OK | MB_ICONHAND, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},  // past the last button: the first
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_ICONEXCLAMATION | MB_TOPMOST, IDOK},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, u"Access has been denied.\r\n\r\nURL : x", u"Authorization Failure", c.flags),
              c.answer)
        << c.flags;
    // Each CRLF of the text comes out as a single LF. Reading the output also ends the capture,
    // which the next round needs, as GoogleTest allows one stderr capture at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Authorization Failure] Access has been denied.\n\nURL : x\n");
  }
}

TEST_F(Headless, NothingIsEverPendingAndNoWindowIsActiveWithoutDialogs) {
  EXPECT_TRUE(MessageBeep(MB_ICONQUESTION));
  EXPECT_FALSE(DispatchOnePendingMessage());
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Headless, MenusAreDismissedTheBrowserIsCancelledAndTheClipboardStaysInTheProcess) {
  DetailsDialog dialog(TestResources(), 302, {{u"Corvel 10.0", u"SP1", u"Fixes.", u"www.example.test"}});
  ASSERT_TRUE(dialog.Open());
  EXPECT_EQ(ShowPopupMenu(dialog.handle(), TestResources(), kDetailsMenu, 0), 0u);
  EXPECT_EQ(ShowPopupMenu(dialog.handle(), TestResources(), 999, 0), 0u);
  ::testing::internal::CaptureStderr();
  // A cancelled browser gives no value at all, not the folder it was started with.
  EXPECT_EQ(BrowseForFolder(dialog.handle(), u"Pick one", kBrowseFlags, u"/tmp"), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[no display] folder browser \"Pick one\" cancelled\n");
  EXPECT_TRUE(dialog.IsItemEnabled(kBrowse));
  EXPECT_TRUE(dialog.window()->enabled());  // the browser's owner is enabled again

  EXPECT_FALSE(dialog.CopyRichEditSelection(kDetails));  // nothing selected
  EXPECT_EQ(ClipboardText(), std::nullopt);
  EXPECT_TRUE(dialog.SelectListItem(kUpdates, 0, true));
  // The end is exclusive: 0 to 5 covers the five letters of "Title".
  EXPECT_TRUE(dialog.SetRichEditSelection(kDetails, 0, 5));
  EXPECT_TRUE(dialog.CopyRichEditSelection(kDetails));
  EXPECT_EQ(ClipboardText(), u"Title");
  EXPECT_EQ(dialog.ListTextWidth(kUpdates, u"Updates"), 35);
  EXPECT_EQ(dialog.ListTextWidth(kDetails, u"Updates"), 0);  // no list
}

}  // namespace
}  // namespace zyvo::ui::testing
