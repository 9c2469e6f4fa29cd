// The sink's own progress dialog, with the scripted back end as the user:
// what it shows for known and unknown sizes, how Cancel stops a transfer, and
// its life from Start to Finish.
#include "progress/progress_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/progress_sink.h"
#include "resource_ids.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "ui/dialog_window.h"
#include "ui/scripted_session.h"

namespace mivora::progress {
namespace {

using zyvo::ui::ControlRecord;
using zyvo::ui::DialogRecord;

// The two sinks add nothing to the base but the kind of animation: Download is expected to show
// clip 201 and Upload clip 280.
class DownloadSink final : public CWinInetCallback {
 public:
  DownloadSink() : CWinInetCallback(TransferAnimation::Download, FlagLocksOf<DownloadSink>()) {}
};

class UploadSink final : public CWinInetCallback {
 public:
  UploadSink() : CWinInetCallback(TransferAnimation::Upload, FlagLocksOf<UploadSink>()) {}
};

// The arguments of one Update call. A secondsToGo of 0 or less means the time is not known, and
// the speed is shown divided by 1024 and cut, so 4095 reads as 3 kbps.
struct Report {
  LONG bytesDone;
  LONG secondsToGo;
  LONG bytesPerSecond;
};

std::string Utf8(const std::u16string& text) { return zyvo::Utf16ToUtf8(text); }

// English texts with the separators of the United States.
class ProgressDialogTest : public ::testing::Test {
 protected:
  ProgressDialogTest() { profile_.Set("LC_ALL", "en_US.UTF-8"); }

  // Makes reports as a transfer loop does: one pending message is dispatched
  // before each report, and the loop stops when the sink says so. Returns how
  // many reports the sink let through.
  static int Transfer(CWinInetCallback& sink, const std::vector<Report>& reports) {
    int made = 0;
    for (const Report& report : reports) {
      // A scripted click reaches the dialog through this call. Coming before Update, it lets the
      // very next report see the cancel.
      zyvo::ui::DispatchOnePendingMessage();
      // Starts out true for each report, so a stop can come from the sink alone.
      bool continueTransfer = true;
      sink.Update(report.bytesDone, report.secondsToGo, report.bytesPerSecond, continueTransfer);
      // The refused report is not counted: a cancel before the first one gives 0.
      if (!continueTransfer) break;
      ++made;
    }
    return made;
  }

  // The record of the one progress dialog made so far.
  DialogRecord Dialog() const {
    // A copy, so a test can keep one state and compare it with a later one. The count check does
    // not end the test, hence the empty record in place of back() on an empty vector.
    const std::vector<DialogRecord> dialogs = session_->record().dialogs;
    EXPECT_EQ(dialogs.size(), 1u);
    return dialogs.empty() ? DialogRecord{} : dialogs.back();
  }

  // An absent control fails the test but still gives an empty record to read from. The reference
  // may point into dialog, so with a temporary Dialog() it is good for that one statement.
  static const ControlRecord& Control(const DialogRecord& dialog, int id) {
    static const ControlRecord missing{};
    const ControlRecord* control = dialog.control(id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control ? *control : missing;
  }

  // The ids of the controls that are visible, in template order.
  static std::vector<int> VisibleControls(const DialogRecord& dialog) {
    std::vector<int> ids;
    for (const ControlRecord& control : dialog.controls)
      if (control.visible) ids.push_back(control.id);
    return ids;
  }

  // emplace destroys the running session before it makes the new one, so the records start again
  // from nothing. Call it before Start, or the dialog belongs to the session that is gone. Loops
  // call it on each pass because Dialog() expects exactly one dialog.
  void UseScript(std::string_view script) { session_.emplace(script); }

  zyvo::testing::TempProfile profile_;
  // Built in place so that a session exists before the test body runs; being optional is what lets
  // UseScript replace it.
  std::optional<zyvo::ui::ScriptedSession> session_{std::in_place, ""};
};

TEST_F(ProgressDialogTest, KnownSizeShowsBarBytesTimeAndPercent) {
  DownloadSink sink;
  sink.Start(u"https://portal.example/item", u"/tmp/item.zip", 70000);
  // What is checked below comes from the second report: 29400 of 70000 is 42 percent, and 2048
  // bytes per second is 2 kbps.
  EXPECT_EQ(Transfer(sink, {{4096, 300, 1024}, {29400, 59, 2048}}), 2);

  const DialogRecord dialog = Dialog();
  EXPECT_TRUE(dialog.open);
  EXPECT_TRUE(dialog.shown);
  EXPECT_TRUE(dialog.centred);
  // Modeless, so Start returns and the transfer loop can run while the dialog is up.
  EXPECT_FALSE(dialog.modal);
  EXPECT_EQ(Utf8(dialog.caption), "Transferring 42%");
  // The line for transfers of unknown size has to be hidden here, as does any other control not
  // listed.
  EXPECT_EQ(VisibleControls(dialog),
            (std::vector<int>{IDC_TRANSFER_HEADLINE, IDC_TRANSFER_ANIMATION, IDC_TRANSFER_BYTES, IDC_TRANSFER_PROGRESS,
                              IDC_TRANSFER_TIME_LEFT, zyvo::ui::IDCANCEL}));
  EXPECT_EQ(Utf8(Control(dialog, IDC_TRANSFER_HEADLINE).text), "The web resource is being transferred");
  EXPECT_EQ(Utf8(Control(dialog, IDC_TRANSFER_BYTES).text), "Processed 29,400 of 70,000 Bytes");
  EXPECT_EQ(Utf8(Control(dialog, IDC_TRANSFER_TIME_LEFT).text), "About 59 seconds remaining at 2 kbps");
  EXPECT_EQ(Utf8(Control(dialog, zyvo::ui::IDCANCEL).text), "Cancel Transfer");
  // The bar counts bytes and not percent: its range ends at the total and its position is the
  // number of bytes done.
  const zyvo::ui::ProgressState& bar = Control(dialog, IDC_TRANSFER_PROGRESS).progress;
  EXPECT_EQ(bar.low, 0);
  EXPECT_EQ(bar.high, 70000);
  EXPECT_EQ(bar.step, 512);
  EXPECT_EQ(bar.position, 29400);
  EXPECT_EQ(Control(dialog, IDC_TRANSFER_ANIMATION).animationClip, 201u);
  EXPECT_TRUE(Control(dialog, IDC_TRANSFER_ANIMATION).animationPlaying);

  sink.Finish(true);
  // The record outlives the dialog, so its closed state can still be read.
  EXPECT_FALSE(Dialog().open) << "Finish removes the dialog";
}

TEST_F(ProgressDialogTest, UnknownSizeShowsBytesAndSpeedOnTwoLines) {
  // Zero and negative totals both count as an unknown size.
  for (LONG total : {0, -1, -70000}) {
    DownloadSink sink;
    UseScript("");
    sink.Start(u"u", u"t", total);
    // The speed is one byte short of 4 kbps and has to read as 3, cut and not rounded.
    Transfer(sink, {{5000, 12, 3 * 1024 + 1023}, {1234567, -1, 3 * 1024 + 1023}});

    const DialogRecord dialog = Dialog();
    EXPECT_EQ(Utf8(dialog.caption), "Online Transfer") << "the caption stays, total " << total;
    EXPECT_EQ(VisibleControls(dialog),
              (std::vector<int>{IDC_TRANSFER_HEADLINE, IDC_TRANSFER_ANIMATION, IDC_TRANSFER_BYTES_UNKNOWN_SIZE,
                                zyvo::ui::IDCANCEL}))
        << "total " << total;
    EXPECT_EQ(Utf8(Control(dialog, IDC_TRANSFER_BYTES_UNKNOWN_SIZE).text),
              "Processed 1,234,567 Bytes of the resource with unknown size\r\\Speed 3 kbps")
        << "total " << total;
    EXPECT_EQ(Control(dialog, IDC_TRANSFER_TIME_LEFT).text, u"") << "total " << total;
    sink.Finish(true);
  }
}

TEST_F(ProgressDialogTest, PercentIsTruncatedNeverRoundedUp) {
  struct Case {
    LONG total;
    LONG done;
    const char* caption;
  };
  // 999 of 1000 is 99.9 and shows 99. 29 of 100 catches floating point, where 0.29 times 100 comes
  // out just under 29 and would be cut to 28. With the largest 32-bit total, the bytes done times
  // 100 no longer fit in 32 bits, and one missing byte must still keep the caption at 99.
  for (const Case& c : {Case{1000, 999, "Transferring 99%"}, Case{100, 29, "Transferring 29%"},
                        Case{3, 2, "Transferring 66%"}, Case{2147483647, 2147483646, "Transferring 99%"},
                        Case{1000, 1000, "Transferring 100%"}, Case{1000, 0, "Transferring 0%"}}) {
    DownloadSink sink;
    UseScript("");
    sink.Start(u"u", u"t", c.total);
    Transfer(sink, {{c.done, 1, 1}});
    const DialogRecord dialog = Dialog();
    EXPECT_EQ(Utf8(dialog.caption), c.caption) << c.done << " of " << c.total;
    // The bar gets the exact byte count even where the caption has been cut.
    EXPECT_EQ(Control(dialog, IDC_TRANSFER_PROGRESS).progress.position, c.done);
    sink.Finish(true);
  }
}

TEST_F(ProgressDialogTest, RemainingTimeIsClearedWhenNotKnown) {
  DownloadSink sink;
  sink.Start(u"u", u"t", 100000);
  // 3600 seconds is written out as hours, minutes and seconds.
  Transfer(sink, {{10, 3600, 2048}});
  EXPECT_EQ(Utf8(Control(Dialog(), IDC_TRANSFER_TIME_LEFT).text), "About 1h 0m 0s remaining at 2 kbps");
  // A time of 0 clears the text left by the report before it.
  Transfer(sink, {{20, 0, 2048}});
  EXPECT_EQ(Control(Dialog(), IDC_TRANSFER_TIME_LEFT).text, u"");
  // The 60 fills the text again first, so the -1 after it has something to clear.
  Transfer(sink, {{30, 60, 2048}, {40, -1, 2048}});
  EXPECT_EQ(Control(Dialog(), IDC_TRANSFER_TIME_LEFT).text, u"");
}

TEST_F(ProgressDialogTest, CancelStopsAtTheNextReportWithoutRedrawing) {
  // Control 2 is the Cancel button. The count of 3 is reached by the third pump and needs no third
  // Update: Transfer makes the first two pumps and the test makes the last one itself.
  UseScript(
      "dialog 103\n"
      "after 3 reports\n"
      "click 2\n"
      "end\n");
  DownloadSink sink;
  sink.Start(u"u", u"t", 10000);
  EXPECT_EQ(Transfer(sink, {{1000, 9, 1024}, {2000, 8, 1024}}), 2);

  // The third pump delivers the click; the report after it is refused.
  EXPECT_TRUE(zyvo::ui::DispatchOnePendingMessage());
  // Taken after the click and before the next report, as the state that the refused report must
  // leave alone.
  const DialogRecord clicked = Dialog();
  ASSERT_EQ(clicked.actions.size(), 1u);
  EXPECT_EQ(clicked.actions[0].outcome, "delivered");
  bool continueTransfer = true;
  sink.Update(3000, 7, 1024, continueTransfer);
  EXPECT_FALSE(continueTransfer);
  EXPECT_FALSE(sink.ContinueFlag());

  const DialogRecord refused = Dialog();
  EXPECT_TRUE(refused.open) << "Cancel leaves the dialog to the transfer's Finish";
  EXPECT_EQ(refused.changes, clicked.changes) << "nothing was redrawn";
  // Still 2000 of 10000; the 3000 of the refused report shows up nowhere.
  EXPECT_EQ(Utf8(refused.caption), "Transferring 20%");
  EXPECT_EQ(Utf8(Control(refused, IDC_TRANSFER_BYTES).text), "Processed 2,000 of 10,000 Bytes");
  EXPECT_EQ(Control(refused, IDC_TRANSFER_PROGRESS).progress.position, 2000);

  sink.Update(4000, 6, 1024, continueTransfer);
  EXPECT_FALSE(continueTransfer) << "cancelled stays cancelled";
  sink.Finish(false);
  EXPECT_FALSE(Dialog().open);
  // The false given to Finish is what the sink reports as its outcome.
  EXPECT_FALSE(sink.SuccessFlag());
}

TEST_F(ProgressDialogTest, EachTransferGetsAFreshDialog) {
  // Without an "after" line the click comes with the first pump. The section serves one dialog, so
  // the second dialog runs without a click.
  UseScript(
      "dialog 103\n"
      "click 2\n"
      "end\n");
  DownloadSink sink;
  sink.Start(u"u", u"t", 100);
  // The pump comes before the first Update, so not even one report gets through.
  EXPECT_EQ(Transfer(sink, {{10, 1, 1}}), 0) << "cancelled at once";
  sink.Finish(false);
  // The same sink is used again, so Start has to clear the cancelled state as well as make a new
  // dialog.
  sink.Start(u"u", u"t", 100);
  EXPECT_EQ(Transfer(sink, {{10, 1, 1}, {20, 1, 1}}), 2) << "the new dialog has not been cancelled";
  sink.Finish(true);
  // Read from the session directly, because Dialog() accepts exactly one dialog and here there are
  // two.
  const std::vector<DialogRecord> dialogs = session_->record().dialogs;
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_FALSE(dialogs[0].open);
  EXPECT_FALSE(dialogs[1].open);
  EXPECT_EQ(Utf8(dialogs[1].caption), "Transferring 20%");
}

TEST_F(ProgressDialogTest, LabelAndAnimationComeFromTheSink) {
  UploadSink sink;
  // Set before Start, so the dialog shows this headline from the beginning in place of the default
  // one.
  sink.SetLabel(u"Uploading file to Mivora Online");
  sink.Start(u"u", u"t", 100);
  // No report has been made: the headline and the running animation come from Start alone.
  const DialogRecord dialog = Dialog();
  EXPECT_EQ(Utf8(Control(dialog, IDC_TRANSFER_HEADLINE).text), "Uploading file to Mivora Online");
  EXPECT_EQ(Control(dialog, IDC_TRANSFER_ANIMATION).animationClip, 280u);
  EXPECT_TRUE(Control(dialog, IDC_TRANSFER_ANIMATION).animationPlaying);
}

TEST_F(ProgressDialogTest, OwnedByTheActiveWindow) {
  CWinInetDlg host(true);
  ASSERT_TRUE(host.Create(nullptr));
  host.Start(u"u", u"t", 1);
  // The host must be the active window before the sink starts, since the new dialog takes the
  // active window as its owner.
  ASSERT_EQ(zyvo::ui::GetActiveWindow(), host.handle());

  DownloadSink sink;
  sink.Start(u"u", u"t", 1);
  // Start leaves the progress dialog active, so it is reached through the active window; the
  // handle check below makes sure it is not still the host.
  zyvo::ui::DialogWindow* progress = zyvo::ui::WindowFromHandle(zyvo::ui::GetActiveWindow());
  ASSERT_NE(progress, nullptr);
  EXPECT_NE(progress->handle(), host.handle());
  EXPECT_EQ(progress->owner(), host.window());
  sink.Finish(true);
  // Closing the dialog hands activation back to its owner.
  EXPECT_EQ(zyvo::ui::GetActiveWindow(), host.handle());
}

}  // namespace
}  // namespace mivora::progress
