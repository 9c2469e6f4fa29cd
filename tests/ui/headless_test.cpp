// The back end without a display: modal dialogs end with IDCANCEL at once,
// boxes go to standard error and answer with their default button, and
// nothing is ever pending.
#include <gtest/gtest.h>

#include "test_dialogs.h"
#include "ui/headless_backend.h"

namespace zyvo::ui::testing {
namespace {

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
  EXPECT_EQ(dialog.handle(), nullptr);
  EXPECT_EQ(dialog.failedAttempts, 0);
}

TEST_F(Headless, AModelessDialogLivesWithNothingPending) {
  TransferDialog dialog;
  ASSERT_TRUE(dialog.Start(1000));
  int dispatched = 0;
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
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Authorization Failure] Access has been denied.\n\nURL : x\n");
  }
}

TEST_F(Headless, NothingIsEverPendingAndNoWindowIsActiveWithoutDialogs) {
  EXPECT_TRUE(MessageBeep(MB_ICONQUESTION));
  EXPECT_FALSE(DispatchOnePendingMessage());
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

}  // namespace
}  // namespace zyvo::ui::testing
