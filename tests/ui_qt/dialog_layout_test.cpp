// Dialogs as the Qt back end makes them from their templates: sizes in
// dialog units of the template's font, a widget of the right kind for each
// control, placement, window flags, and the states the dialog sets.
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWindow>

#include "qt_test_dialogs.h"
#include "qt_test_support.h"
#include "ui/backend.h"

namespace zyvo::ui::testing {
namespace {

// A font's dialog units in pixels: a quarter of the average width of the 52
// Latin letters, an eighth of the character height, rounded to the nearest.
struct Units {
  int baseWidth, baseHeight;
  explicit Units(const QFont& font) {
    const QFontMetrics metrics(font);
    // The 52 widths divided by 26 give twice the average; adding 1 before halving rounds it to the
    // nearest. A total of 390 gives 15, then 16 / 2 = 8 for an average of 7.5.
    baseWidth = (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                     26 + 1) / 2;
    baseHeight = metrics.height();
  }
  // Adding half the divisor before the integer division rounds to the nearest, for units that are
  // not negative. With a baseWidth of 7, 6 units are (42 + 2) / 4 = 11 pixels for an exact 10.5.
  int X(int units) const { return (units * baseWidth + 2) / 4; }
  // The same rounding by eighths: with a baseHeight of 13, 12 units are (156 + 4) / 8 = 20 pixels
  // for an exact 19.5.
  int Y(int units) const { return (units * baseHeight + 4) / 8; }
};

// The other tests here look for Qt widgets, which exist only if this back end was chosen.
TEST(QtDialogLayout, TheFrameworkChoosesTheQtBackEnd) { EXPECT_EQ(CurrentBackend().name(), "qt"); }

TEST(QtDialogLayout, SizesAreDialogUnitsOfTheTemplateFont) {
  TransferDialog transfer;  // FONT 8, "MS Shell Dlg"
  EveryKindDialog kinds;    // FONT 9, "DejaVu Serif", bold, italic
  ASSERT_TRUE(transfer.Start(1000));
  ASSERT_TRUE(kinds.Open());
  QDialog* transferWidget = ShownDialog(kTransferDialog);
  QDialog* kindsWidget = ShownDialog(kEveryKindDialog);
  // These checks end the test on failure, because the lines below dereference both pointers.
  ASSERT_NE(transferWidget, nullptr);
  ASSERT_NE(kindsWidget, nullptr);

  const QFont shellFont = transferWidget->font();
  // The template's face name is not a font of that name here: the dialog has to come out with the
  // family it is mapped to.
  EXPECT_EQ(shellFont.family(), "DejaVu Sans");
  EXPECT_EQ(shellFont.pointSize(), 8);
  const QFont serifFont = kindsWidget->font();
  EXPECT_EQ(serifFont.family(), "DejaVu Serif");
  EXPECT_EQ(serifFont.pointSize(), 9);
  EXPECT_TRUE(serifFont.bold());
  EXPECT_TRUE(serifFont.italic());

  // Built from a font named here rather than from the widget's own, so a dialog that measures with
  // the wrong font fails on its size.
  const Units shell(QFont("DejaVu Sans", 8));
  // QWidget::size leaves out the window frame, so the template's extent is that of the area inside
  // it.
  EXPECT_EQ(transferWidget->size(), QSize(shell.X(244), shell.Y(121)));
  // Left, top, width and height are each converted on their own, and the expected rectangle has to
  // do the same to agree to the pixel.
  EXPECT_EQ(ControlWidget(transferWidget, kBar)->geometry(), QRect(shell.X(6), shell.Y(76), shell.X(232), shell.Y(12)));
  EXPECT_EQ(ControlWidget(transferWidget, kCancelTransfer)->geometry(),
            QRect(shell.X(148), shell.Y(104), shell.X(90), shell.Y(14)));

  // Weight and slant belong to the measurement: units taken from the regular face could differ
  // from those of the dialog.
  QFont boldSerif("DejaVu Serif", 9, QFont::Bold, true);
  const Units serif(boldSerif);
  EXPECT_EQ(kindsWidget->size(), QSize(serif.X(200), serif.Y(150)));
  EXPECT_EQ(ControlWidget(kindsWidget, kNotes)->geometry(), QRect(serif.X(100), serif.Y(4), serif.X(90), serif.Y(40)));
  // The bigger, bolder font makes bigger units.
  EXPECT_GT(serif.baseWidth, shell.baseWidth);
  EXPECT_GT(serif.baseHeight, shell.baseHeight);
}

TEST(QtDialogLayout, EveryKindOfControlHasItsWidget) {
  EveryKindDialog kinds;
  TransferDialog transfer;
  ASSERT_TRUE(kinds.Open());
  ASSERT_TRUE(transfer.Start(1000));
  QDialog* kindsWidget = ShownDialog(kEveryKindDialog);
  QDialog* transferWidget = ShownDialog(kTransferDialog);
  ASSERT_NE(kindsWidget, nullptr);
  ASSERT_NE(transferWidget, nullptr);

  EXPECT_EQ(Control<QGroupBox>(kindsWidget, kGroup)->title(), "Choice");
  EXPECT_EQ(Control<QRadioButton>(kindsWidget, kRadioOne)->text(), "One");
  // Qt switches this on by default and would then uncheck sibling buttons by itself, besides
  // whatever the framework keeps as their state.
  EXPECT_FALSE(Control<QRadioButton>(kindsWidget, kRadioOne)->autoExclusive());
  EXPECT_FALSE(Control<QPlainTextEdit>(kindsWidget, kNotes)->isReadOnly());
  EXPECT_NE(Control<QTreeWidget>(kindsWidget, kList), nullptr);
  EXPECT_EQ(Control<QTextEdit>(kindsWidget, kRichText)->toPlainText(), "Rich text");
  EXPECT_TRUE(Control<QTextEdit>(kindsWidget, kRichText)->isReadOnly());
  // The mask drops the vertical bits, so the comparison does not depend on how the text stands
  // from top to bottom.
  EXPECT_EQ(Control<QLabel>(kindsWidget, kCentred)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(Control<QLabel>(kindsWidget, kRight)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(Control<QLabel>(kindsWidget, kNotifying)->text(), "Notifying");
  // A class the framework does not know shows its text.
  EXPECT_EQ(Control<QLabel>(kindsWidget, kPicker)->text(), "A picker");
  auto* readOnly = Control<QLineEdit>(kindsWidget, kReadOnly);
  ASSERT_NE(readOnly, nullptr);
  // Read-only and disabled are separate states in Qt, and the control has to carry both.
  EXPECT_TRUE(readOnly->isReadOnly());
  EXPECT_FALSE(readOnly->isEnabled());

  EXPECT_EQ(Control<QLabel>(transferWidget, kHeadline)->text(), "Moving bytes");
  EXPECT_TRUE(Control<QLabel>(transferWidget, kHeadline)->wordWrap());
  // Left on, Qt could draw its own percentage on the bar.
  EXPECT_FALSE(Control<QProgressBar>(transferWidget, kBar)->isTextVisible());
  EXPECT_EQ(Control<QPushButton>(transferWidget, kCancelTransfer)->text(), "Cancel Transfer");
  EXPECT_NE(ControlWidget(transferWidget, kAnimation), nullptr);
}

TEST(QtDialogLayout, ADialogStandsWhereItsTemplateOrItsDialogSays) {
  EveryKindDialog kinds;  // at 20, 10 dialog units
  TransferDialog transfer;  // centred
  ASSERT_TRUE(kinds.Open());
  ASSERT_TRUE(transfer.Start(1000));
  // The available area leaves out panels and may not begin at 0, 0, which is why its corner is
  // added to the template's position.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QDialog* kindsWidget = ShownDialog(kEveryKindDialog);
  QDialog* transferWidget = ShownDialog(kTransferDialog);
  const Units serif(QFont("DejaVu Serif", 9, QFont::Bold, true));
  // The position is that of the frame's corner, whereas the template's size is measured without
  // the frame.
  EXPECT_EQ(kindsWidget->frameGeometry().topLeft(), screen.topLeft() + QPoint(serif.X(20), serif.Y(10)));
  const QPoint offCentre = transferWidget->frameGeometry().center() - screen.center();
  EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << "," << offCentre.y();
}

TEST(QtDialogLayout, TheWindowShowsWhatTheDialogSets) {
  TransferDialog transfer;
  ASSERT_TRUE(transfer.Start(2000));
  QDialog* widget = ShownDialog(kTransferDialog);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->windowTitle(), "Qt Transfer");
  EXPECT_FALSE(widget->windowFlags() & Qt::WindowCloseButtonHint);  // no system menu, so no close box
  EXPECT_FALSE(widget->windowFlags() & Qt::WindowStaysOnTopHint);

  transfer.SetCaption(u"Transferring 42%");
  // QWidget::setWindowFlags hides a window that is on screen, so the visibility is checked again
  // after this change.
  transfer.SetTopmost(true);
  transfer.ShowItem(kBytes, false);
  transfer.EnableItem(kCancelTransfer, false);
  // The dialog's text has CR LF line ends; the label is expected to hold a plain line feed.
  transfer.SetItemText(kHeadline, u"Downloading Web Map\r\nsecond line");
  transfer.SetProgressPosition(kBar, 840);
  EXPECT_EQ(widget->windowTitle(), "Transferring 42%");
  EXPECT_TRUE(widget->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(widget->isVisible());  // new flags do not hide it
  EXPECT_TRUE(ControlWidget(widget, kBytes)->isHidden());
  EXPECT_FALSE(ControlWidget(widget, kCancelTransfer)->isEnabled());
  EXPECT_EQ(Control<QLabel>(widget, kHeadline)->text(), "Downloading Web Map\nsecond line");
  auto* bar = Control<QProgressBar>(widget, kBar);
  EXPECT_EQ(bar->minimum(), 0);
  // The range comes from the total given to Start, so 840 of 2000 stands for the 42 % in the
  // caption.
  EXPECT_EQ(bar->maximum(), 2000);
  EXPECT_EQ(bar->value(), 840);

  transfer.ShowItem(kBytes, true);
  transfer.EnableItem(kCancelTransfer, true);
  transfer.SetProgressRange(kBar, 5, 5);  // empty: the bar stays empty rather than busy
  EXPECT_TRUE(ControlWidget(widget, kBytes)->isVisible());
  EXPECT_TRUE(ControlWidget(widget, kCancelTransfer)->isEnabled());
  // Qt shows a busy indicator when minimum and maximum are both 0. An empty range therefore
  // reaches the widget as one with some width, with the value at its lower end.
  EXPECT_LT(bar->minimum(), bar->maximum());
  EXPECT_EQ(bar->value(), bar->minimum());

  transfer.ShowWindow(false);
  EXPECT_FALSE(widget->isVisible());
  // Hiding kept the widget alive; this takes it away, so `widget` and `bar` must not be used
  // afterwards.
  transfer.DestroyWindow();
  EXPECT_TRUE(TopLevels("dialog-501").empty());
}

}  // namespace
}  // namespace zyvo::ui::testing
