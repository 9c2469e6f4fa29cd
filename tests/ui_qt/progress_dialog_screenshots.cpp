// The library's transfer progress dialog (template IDD_ONLINE_TRANSFER) in
// real widgets: a download at 42 % of a known size and one of unknown size,
// rendered into PNG files in the build folder (docs/images has a copy of the
// first). Each state shows its own controls and hides the others.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "locale/resource_module.h"
#include "progress/progress_dialog.h"
#include "qt_test_support.h"
#include "resource_ids.h"
#include "temp_profile.h"

namespace zyvo::ui::testing {
namespace {

using mivora::progress::CWinInetDlg;

constexpr LONG kTotal = 1'000'000;
constexpr LONG kDone = 420'000;  // 42 %
constexpr LONG kSecondsToGo = 29;
constexpr LONG kBytesPerSecond = 20'480;

QString ScreenshotPath(const char* name) { return QStringLiteral(ZYVO_SCREENSHOT_DIR "/%1.png").arg(name); }

// The pixels of the download clip's drawing (its ocean blue) in the animation control.
int ClipPixels(const QImage& image, QDialog* dialog) {
  return PixelsNear(image, RectIn(dialog, ControlWidget(dialog, IDC_TRANSFER_ANIMATION)), QColor(0x2F, 0x6F, 0xC4));
}

class ProgressDialogScreenshot : public ::testing::Test {
 protected:
  // English texts with the separators of the United States.
  ProgressDialogScreenshot() { profile_.Set("LC_ALL", "en_US.UTF-8"); }

  // Shows the download's dialog, makes one progress report and lets the
  // window draw; returns the dialog's widget.
  QDialog* ShowDownload(CWinInetDlg& dialog, LONG total) {
    dialog.SetLabel(mivora::LoadResString(IDS_DOWNLOADING_WEB_MAP));
    EXPECT_TRUE(dialog.Create(nullptr));
    dialog.Start(u"https://portal.example/maps/web-map", u"/tmp/web-map.json", total);
    VARIANT_BOOL go = VARIANT_FALSE;
    dialog.Update(kDone, kSecondsToGo, kBytesPerSecond, &go);
    EXPECT_EQ(go, VARIANT_TRUE);
    QDialog* shown = ShownDialog(IDD_ONLINE_TRANSFER);
    EXPECT_NE(shown, nullptr);
    // The clip plays from its first frame, which has its drawing already.
    EXPECT_TRUE(shown && ProcessEventsUntil([&] { return ClipPixels(Render(shown), shown) > 0; }));
    return shown;
  }

  static std::vector<int> VisibleControls(QDialog* dialog) {
    std::vector<int> visible;
    for (int id : {IDC_TRANSFER_HEADLINE, IDC_TRANSFER_ANIMATION, IDC_TRANSFER_BYTES, IDC_TRANSFER_BYTES_UNKNOWN_SIZE,
                   IDC_TRANSFER_PROGRESS, IDC_TRANSFER_TIME_LEFT, IDCANCEL})
      if (ControlWidget(dialog, id)->isVisible()) visible.push_back(id);
    return visible;
  }

  static QString Text(QDialog* dialog, int id) { return Control<QLabel>(dialog, id)->text(); }
  static int Ink(const QImage& image, QDialog* dialog, int id) {
    return DarkPixels(image, RectIn(dialog, ControlWidget(dialog, id)));
  }

  zyvo::testing::TempProfile profile_;
};

TEST_F(ProgressDialogScreenshot, AKnownSizeAt42PercentShowsTheBarTheBytesAndTheTimeLeft) {
  CWinInetDlg dialog(true);
  QDialog* shown = ShowDownload(dialog, kTotal);
  ASSERT_NE(shown, nullptr);
  const QImage image = Render(shown);
  EXPECT_TRUE(image.save(ScreenshotPath("online_transfer_42_percent")));

  EXPECT_EQ(shown->windowTitle(), "Transferring 42%");
  EXPECT_EQ(VisibleControls(shown), (std::vector<int>{IDC_TRANSFER_HEADLINE, IDC_TRANSFER_ANIMATION,
                                                      IDC_TRANSFER_BYTES, IDC_TRANSFER_PROGRESS,
                                                      IDC_TRANSFER_TIME_LEFT, IDCANCEL}));
  EXPECT_EQ(Text(shown, IDC_TRANSFER_HEADLINE), "Downloading Web Map");
  EXPECT_EQ(Text(shown, IDC_TRANSFER_BYTES), "Processed 420,000 of 1,000,000 Bytes");
  EXPECT_EQ(Text(shown, IDC_TRANSFER_TIME_LEFT), "About 29 seconds remaining at 20 kbps");
  EXPECT_EQ(Control<QPushButton>(shown, IDCANCEL)->text(), "Cancel Transfer");

  for (int id : {IDC_TRANSFER_HEADLINE, IDC_TRANSFER_BYTES, IDC_TRANSFER_TIME_LEFT, IDCANCEL})
    EXPECT_GT(Ink(image, shown, id), 30) << id;
  auto* bar = Control<QProgressBar>(shown, IDC_TRANSFER_PROGRESS);
  const QRect area = RectIn(shown, bar);
  const QRect row(area.left(), area.center().y(), area.width(), 1);
  const QColor fill = bar->palette().color(QPalette::Highlight);
  EXPECT_NEAR(static_cast<double>(PixelsNear(image, row, fill, 120)) / area.width(), 0.42, 0.05);
  EXPECT_GT(ClipPixels(image, shown), 0);
}

TEST_F(ProgressDialogScreenshot, AnUnknownSizeShowsTheBytesAndTheSpeedWithoutBarOrTimeLeft) {
  CWinInetDlg dialog(true);
  QDialog* shown = ShowDownload(dialog, -1);
  ASSERT_NE(shown, nullptr);
  const QImage image = Render(shown);
  EXPECT_TRUE(image.save(ScreenshotPath("online_transfer_unknown_size")));

  EXPECT_EQ(shown->windowTitle(), "Online Transfer");
  EXPECT_EQ(VisibleControls(shown), (std::vector<int>{IDC_TRANSFER_HEADLINE, IDC_TRANSFER_ANIMATION,
                                                      IDC_TRANSFER_BYTES_UNKNOWN_SIZE, IDCANCEL}));
  EXPECT_EQ(Text(shown, IDC_TRANSFER_BYTES_UNKNOWN_SIZE),
            "Processed 420,000 Bytes of the resource with unknown size\n\\Speed 20 kbps");
  EXPECT_GT(Ink(image, shown, IDC_TRANSFER_BYTES_UNKNOWN_SIZE), 60);
  // Nothing of the bar or the remaining time is drawn; the two-line text
  // ends above the time left's place.
  auto* bar = Control<QProgressBar>(shown, IDC_TRANSFER_PROGRESS);
  const QRect area = RectIn(shown, bar);
  EXPECT_EQ(PixelsNear(image, QRect(area.left(), area.center().y(), area.width(), 1),
                       bar->palette().color(QPalette::Highlight), 120),
            0);
  EXPECT_EQ(Ink(image, shown, IDC_TRANSFER_TIME_LEFT), 0);
  EXPECT_GT(ClipPixels(image, shown), 0);
}

TEST_F(ProgressDialogScreenshot, CancelClickedInTheWindowStopsTheTransferAtTheNextReport) {
  CWinInetDlg dialog(true);
  QDialog* shown = ShowDownload(dialog, kTotal);
  ASSERT_NE(shown, nullptr);
  Control<QPushButton>(shown, IDCANCEL)->click();
  EXPECT_TRUE(DispatchOnePendingMessage());
  VARIANT_BOOL go = VARIANT_TRUE;
  dialog.Update(kDone + 100'000, kSecondsToGo, kBytesPerSecond, &go);
  EXPECT_EQ(go, VARIANT_FALSE);
  EXPECT_EQ(shown->windowTitle(), "Transferring 42%");  // nothing changes after Cancel
}

}  // namespace
}  // namespace zyvo::ui::testing
