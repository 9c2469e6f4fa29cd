// A modeless dialog on the caller's thread, kept answering by a transfer loop
// that takes at most one pending message per progress report; and a click in
// a modal dialog that lands while its own handler runs a transfer.
#include <gtest/gtest.h>

#include "test_dialogs.h"
#include "ui/scripted_session.h"

namespace zyvo::ui::testing {
namespace {

TEST(ModelessDialog, CancelAfterTheThirdReportStopsTheTransferAtTheFourth) {
  ScriptedSession session("dialog 301\n  after 3 reports\n  click 2\nend\n");
  TransferDialog dialog;
  ASSERT_TRUE(dialog.Start(1000));
  EXPECT_EQ(GetActiveWindow(), dialog.handle());

  int dispatched = 0;
  int changesAtCancel = 0;
  int reports = 0;
  for (int report = 1; report <= 10 && dialog.Update(report * 100); ++report) {
    reports = report;
    if (DispatchOnePendingMessage()) {
      ++dispatched;
      EXPECT_EQ(report, 3);
      changesAtCancel = session.record().dialogs.front().changes;
    }
  }
  EXPECT_EQ(reports, 3);
  EXPECT_EQ(dispatched, 1);
  EXPECT_TRUE(dialog.cancelRequested);

  // The answer after Cancel drew nothing, and the window is still there.
  const DialogRecord live = session.record().dialogs.front();
  EXPECT_TRUE(live.open);
  EXPECT_FALSE(live.modal);
  EXPECT_EQ(live.changes, changesAtCancel);
  EXPECT_EQ(live.control(kBar)->progress.position, 300);
  EXPECT_EQ(live.control(kBar)->progress.high, 1000);
  EXPECT_EQ(live.control(kBar)->progress.step, 512);
  EXPECT_EQ(live.control(kBytes)->text, u"Processed 300");
  EXPECT_EQ(live.control(kAnimation)->animationClip, kClip);
  EXPECT_TRUE(live.control(kAnimation)->animationPlaying);

  dialog.DestroyWindow();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(session.record().dialogs.front().open);
}

TEST(ModelessDialog, WithoutWaitingEachPendingActionTakesOneReport) {
  ScriptedSession session("dialog 301\n click 243\n click 2\nend\n");
  TransferDialog dialog;
  ASSERT_TRUE(dialog.Start(1000));
  int dispatched = 0;
  EXPECT_EQ(RunTransfer(dialog, 10, dispatched), 2);
  EXPECT_EQ(dispatched, 2);  // one message per report, never both at once
  const DialogRecord live = session.record().dialogs.front();
  ASSERT_EQ(live.actions.size(), 2u);
  EXPECT_EQ(live.actions[0].outcome, "not clickable");  // the headline is no link
  EXPECT_EQ(live.actions[1].outcome, "delivered");
}

TEST(ModelessDialog, WithoutASystemMenuThereIsNoCloseBox) {
  ScriptedSession session("dialog 301\n after 2 reports\n close\nend\n");
  TransferDialog dialog;
  ASSERT_TRUE(dialog.Start(450));
  int dispatched = 0;
  EXPECT_EQ(RunTransfer(dialog, 5, dispatched), 5);
  EXPECT_EQ(dispatched, 1);
  EXPECT_FALSE(dialog.cancelRequested);
  const DialogRecord live = session.record().dialogs.front();
  ASSERT_EQ(live.actions.size(), 1u);
  EXPECT_EQ(live.actions[0].outcome, "no close box");
  EXPECT_EQ(live.control(kBar)->progress.position, 450);  // kept within the range
}

// Tries to click its owner's Cancel while it runs over it.
class OwnedDialog : public Dialog {
 public:
  TransferDialog* owner = nullptr;
  InputResult ownerInput = InputResult::Delivered;

 protected:
  void OnCommand(int id, int notification) override {
    if (id != IDCANCEL) return;
    ownerInput = owner->window()->Click(kCancel);
    EndDialog(IDCANCEL);
  }
};

TEST(ModelessDialog, AModalDialogOverItDisablesItWhileItRuns) {
  ScriptedSession session("dialog 300\n escape\nend\n");
  TransferDialog owner;
  ASSERT_TRUE(owner.Start(100));
  OwnedDialog dialog;
  dialog.owner = &owner;
  EXPECT_EQ(dialog.DoModal(TestResources(), kSignInDialog, owner.handle()), IDCANCEL);
  EXPECT_EQ(dialog.ownerInput, InputResult::WindowDisabled);
  EXPECT_FALSE(owner.cancelRequested);
  EXPECT_TRUE(owner.window()->enabled());
  EXPECT_EQ(GetActiveWindow(), owner.handle());
  EXPECT_EQ(owner.window()->Click(kCancel), InputResult::Delivered);
  EXPECT_TRUE(owner.cancelRequested);
}

// A dialog whose button runs a transfer inside its handler, as an updates
// dialog downloads: the transfer's reports deliver the click on Cancel.
class DownloadingDialog : public Dialog {
 public:
  int reports = 0;
  bool cancelled = false;

 protected:
  void OnCommand(int id, int notification) override {
    if (notification != BN_CLICKED) return;
    if (id == IDOK) return Download();
    if (id == IDCANCEL && busy_) cancelled = true;
    else if (id == IDCANCEL) EndDialog(IDCANCEL);
  }

 private:
  void Download() {
    busy_ = true;
    for (reports = 1; reports <= 10; ++reports) {
      DispatchOnePendingMessage();
      if (cancelled) break;
    }
    busy_ = false;
  }
  bool busy_ = false;
};

TEST(ModalDialog, AClickAfterReportsLandsWhileTheHandlerRunsATransfer) {
  ScriptedSession session("dialog 300\n type 220 x\n type 221 y\n click 1\n after 4 reports\n escape\n escape\nend\n");
  DownloadingDialog dialog;
  EXPECT_EQ(dialog.DoModal(TestResources(), kSignInDialog, nullptr), IDCANCEL);
  EXPECT_TRUE(dialog.cancelled);
  EXPECT_EQ(dialog.reports, 4);
  const DialogRecord shown = session.record().dialogs.front();
  ASSERT_EQ(shown.actions.size(), 5u);
  EXPECT_TRUE(shown.ending.empty());
}

}  // namespace
}  // namespace zyvo::ui::testing
