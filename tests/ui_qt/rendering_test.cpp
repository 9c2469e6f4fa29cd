// What the dialogs look like, rendered offscreen into PNG files in the build
// folder: texts drawn with real glyphs (not the hollow boxes of a missing
// font), hidden controls not drawn, the icon, the bar's share, the clip's
// frames.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QTreeWidget>

#include "details_dialog.h"
#include "qt_test_dialogs.h"
#include "qt_test_support.h"

namespace zyvo::ui::testing {
namespace {

const QColor kMagenta(0xFF, 0, 0xFF);
const QColor kRed(0xFF, 0, 0), kGreen(0, 0xC0, 0), kBlue(0, 0, 0xFF);

QString ScreenshotPath(const char* name) { return QStringLiteral(ZYVO_SCREENSHOT_DIR "/%1.png").arg(name); }

TEST(QtRendering, TextsAreDrawnWithRealGlyphsAndHiddenControlsAreNot) {
  SignInDialog dialog;
  User user({[] {
    QDialog* shown = ShownDialog(kSignInDialog);
    if (!shown) return false;
    const QImage image = Render(shown);
    EXPECT_TRUE(image.save(ScreenshotPath("sign_in")));
    const auto rect = [&](int id) { return RectIn(shown, ControlWidget(shown, id)); };

    EXPECT_GT(DarkPixels(image, rect(kNameLabel)), 30);
    EXPECT_GT(DarkPixels(image, rect(kCancel)), 30);
    // Twelve i's are much narrower than twelve W's; hollow boxes would be as wide.
    const int narrow = InkWidth(image, rect(kNarrowLetters));
    const int wide = InkWidth(image, rect(kWideLetters));
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, 3 * narrow) << "narrow " << narrow << ", wide " << wide;
    // Hidden by its template, and hidden by the dialog until a name is typed.
    EXPECT_EQ(DarkPixels(image, rect(kHiddenWords)), 0);
    EXPECT_EQ(DarkPixels(image, rect(kForgetMe)), 0);
    // The icon resource, at its own size.
    EXPECT_EQ(PixelsNear(image, rect(kIcon), kMagenta), 30 * 30);
    PressKey(shown, Qt::Key_Escape);
    return true;
  }});
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_TRUE(user.finished());
}

TEST(QtRendering, TheBarFillsItsShareOfTheRange) {
  TransferDialog transfer;
  ASSERT_TRUE(transfer.Start(1000));
  QDialog* shown = ShownDialog(kTransferDialog);
  auto* bar = Control<QProgressBar>(shown, kBar);
  const QColor fill = bar->palette().color(QPalette::Highlight);
  for (int done : {0, 420, 1000}) {
    transfer.Update(done);
    const QImage image = Render(shown);
    const QRect area = RectIn(shown, bar);
    // The filled columns on the bar's middle row.
    const QRect row(area.left(), area.center().y(), area.width(), 1);
    const double share = static_cast<double>(PixelsNear(image, row, fill, 120)) / area.width();
    EXPECT_NEAR(share, done / 1000.0, 0.05) << done;
    EXPECT_EQ(Control<QLabel>(shown, kBytes)->text(), QStringLiteral("Processed %1 Bytes").arg(done));
    EXPECT_GT(DarkPixels(image, RectIn(shown, ControlWidget(shown, kBytes))), 30);
  }
}

TEST(QtRendering, TheClipShowsItsFirstFrameWhenOpenedAndPlaysItsFrames) {
  TransferDialog transfer;
  ASSERT_TRUE(transfer.Start(1000));
  QDialog* shown = ShownDialog(kTransferDialog);
  const QRect area = RectIn(shown, ControlWidget(shown, kAnimation));
  const auto frameColour = [&](QColor colour) { return PixelsNear(Render(shown), area, colour, 60); };
  constexpr int kFramePixels = 24 * 12;  // centred in the control

  EXPECT_EQ(frameColour(kRed), kFramePixels);
  transfer.PlayAnimation(kAnimation, 2, 2, 1);
  EXPECT_EQ(frameColour(kBlue), kFramePixels);
  EXPECT_EQ(frameColour(kRed), 0);

  transfer.PlayAnimation(kAnimation, 0, -1, -1);
  EXPECT_EQ(frameColour(kRed), kFramePixels);
  EXPECT_TRUE(ProcessEventsUntil([&] { return frameColour(kGreen) == kFramePixels; }));
  EXPECT_TRUE(Render(shown).save(ScreenshotPath("transfer_playing")));

  transfer.StopAnimation(kAnimation);
  transfer.ShowItem(kAnimation, false);
  EXPECT_EQ(frameColour(kGreen) + frameColour(kRed) + frameColour(kBlue), 0);
}

TEST(QtRendering, TheListDrawsCheckBoxesAndWholeTextsAndTheDetailsALink) {
  DetailsDialog dialog(TestResources(), kDetailsDialog,
                       {{u"Corvel 10.0", u"Service Pack 1", u"Fixes printing.", u"https://updates.example.test/sp1"},
                        {u"Brantel 2.1", u"Patch 7", u"Faster start.", u"www.example.test/p7"},
                        {u"Voyel 3.3", u"Full Product Release with a title far longer than the list's column", u"",
                         u""}});
  ASSERT_TRUE(dialog.Open());
  dialog.SetListItemCheck(kUpdates, 0, true);
  dialog.SelectListItem(kUpdates, 0, true);
  QDialog* shown = ShownDialog(kDetailsDialog);
  auto* list = Control<QTreeWidget>(shown, kUpdates);
  auto* details = Control<QTextEdit>(shown, kDetails);
  const QImage image = Render(shown);
  EXPECT_TRUE(image.save(ScreenshotPath("details_dialog")));

  // The checked box has its mark, the empty one none.
  const auto box = [&](int row) {
    const QPoint centre = list->viewport()->mapTo(shown, CheckBoxOf(list, row));
    return QRect(centre - QPoint(4, 4), QSize(9, 9));
  };
  EXPECT_GT(DarkPixels(image, box(0)), DarkPixels(image, box(1)) + 5);
  // The long title is drawn whole, well past the column's width.
  const QRect row = list->visualItemRect(list->topLevelItem(2)).translated(list->viewport()->mapTo(shown, QPoint()));
  EXPECT_GT(InkWidth(image, row), 3 * list->header()->minimumSectionSize());
  // Texts in the list and the details, and the link in the link colour.
  EXPECT_GT(DarkPixels(image, RectIn(shown, list->viewport())), 200);
  const QRect text = RectIn(shown, details->viewport());
  EXPECT_GT(DarkPixels(image, text), 200);
  EXPECT_GT(PixelsNear(image, text, details->palette().color(QPalette::Link), 60), 30);
}

}  // namespace
}  // namespace zyvo::ui::testing
