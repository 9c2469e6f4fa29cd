// The list view, rich edit, pop-up menu, clipboard, folder browser and
// resizing in real widgets: what the user does with the mouse reaches the
// dialog's handlers, and the widgets show what the framework keeps.
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include "details_dialog.h"
#include "qt_test_dialogs.h"
#include "qt_test_support.h"
#include "temp_profile.h"

namespace zyvo::ui::testing {
namespace {

// Drives DetailsDialog through real Qt widgets and compares what the user sees with what the
// dialog's handlers recorded. In the first three tests a User holds a list of steps that act while
// Run() has the dialog up; a step returns false while what it waits for is not there yet and true
// once it has acted. It must therefore be set up before Run(), and finished() afterwards shows
// that no step was left over. The resizing test opens the dialog with Open() instead and works on
// it directly. Both updates below appear in each test, and their differing words tell the rows
// apart.
const std::vector<Update> kTwoUpdates = {
    {u"Corvel 10.0", u"Service Pack 1", u"Fixes printing.", u"https://updates.example.test/sp1"},
    {u"Brantel 2.1", u"Patch 7", u"Faster start.", u"www.example.test/p7"},
};

// Looked up anew on each call, and null while the dialog is not shown, which the first steps use
// as their sign to wait.
QDialog* Details() { return ShownDialog(kDetailsDialog); }
QTreeWidget* UpdatesList() { return Control<QTreeWidget>(Details(), kUpdates); }
QTextEdit* DetailsText() { return Control<QTextEdit>(Details(), kDetails); }

// Where the character at position of the details is drawn, in its viewport.
QPoint CharacterAt(QTextEdit* edit, int position) {
  // A cursor of its own on the document, so measuring leaves the widget's caret and selection
  // alone.
  QTextCursor cursor(edit->document());
  cursor.setPosition(position);
  const QRect before = edit->cursorRect(cursor);
  // cursorRect gives the caret in front of the character; two pixels to the right falls on the
  // character itself.
  return QPoint(before.left() + 2, before.center().y());
}

QPushButton* BrowserButton(QFileDialog* browser, QDialogButtonBox::StandardButton which) {
  return browser->findChild<QDialogButtonBox*>()->button(which);
}

// Callers pass the viewport, which is the part of a scrolling widget that receives the mouse.
void RightClick(QWidget* widget) { ClickAt(widget, QPoint(widget->width() / 2, 5), Qt::RightButton); }

// Chooses an item of a menu that is up as the mouse does.
void ChooseFromMenu(QMenu* menu, UINT command) {
  // Menu items are found by object name, which carries the command id. A failed assertion here
  // leaves this helper but not the step that called it.
  QAction* action = menu->findChild<QAction*>(QStringLiteral("command-%1").arg(command));
  ASSERT_NE(action, nullptr);
  ClickAt(menu, menu->actionGeometry(action).center());
}

TEST(QtListView, CheckBoxesAndSelectionGoThroughTheDialogAndTheDetailsShowTheSelection) {
  DetailsDialog dialog(TestResources(), kDetailsDialog, kTwoUpdates);
  User user({
      [] {
        if (!Details()) return false;
        QTreeWidget* list = UpdatesList();
        EXPECT_EQ(list->topLevelItemCount(), 2);
        EXPECT_TRUE(list->isHeaderHidden());
        EXPECT_EQ(list->topLevelItem(1)->text(0), "Brantel 2.1 - Patch 7");
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        // Computed from the list's own font, because text widths differ between machines.
        EXPECT_EQ(list->header()->minimumSectionSize(), QFontMetrics(list->font()).horizontalAdvance("Updates") + 15);
        // Download starts disabled; the next step takes its enabling as proof that the check
        // arrived.
        EXPECT_FALSE(ControlWidget(Details(), kDownload)->isEnabled());
        ClickAt(list->viewport(), CheckBoxOf(list, 0));
        return true;
      },
      [] {
        if (!ControlWidget(Details(), kDownload)->isEnabled()) return false;  // the dialog heard the check
        EXPECT_EQ(UpdatesList()->topLevelItem(0)->checkState(0), Qt::Checked);
        QTreeWidget* list = UpdatesList();
        // A click beside the check box selects the row without checking it, which the last list
        // change below confirms.
        ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center());  // on the text
        return true;
      },
      [] {
        QTextEdit* details = DetailsText();
        const QString text = details->toPlainText();
        // Brantel occurs in the second update alone, so this waits for the new selection's
        // details.
        if (!text.contains("Brantel")) return false;
        EXPECT_TRUE(text.startsWith("Title :  Brantel 2.1 - Patch 7 \nDetails :  Faster start."));
        QTextCursor title(details->document());
        // charFormat() describes the character before the cursor: position 2 tests index 1, inside
        // the bold label Title, and position 12 tests index 11, inside the name Brantel.
        title.setPosition(2);
        EXPECT_EQ(title.charFormat().fontWeight(), QFont::Bold);
        title.setPosition(12);
        EXPECT_EQ(title.charFormat().fontWeight(), QFont::Normal);
        const int link = text.indexOf("www.");
        QTextCursor inLink(details->document());
        inLink.setPosition(link + 3);
        EXPECT_TRUE(inLink.charFormat().isAnchor());
        EXPECT_TRUE(inLink.charFormat().fontUnderline());
        ClickAt(details->viewport(), CharacterAt(details, link + 3));
        return true;
      },
      [] {
        PressKey(Details(), Qt::Key_Escape);
        return true;
      },
  });
  // Must exist before Run(), during which the link is clicked.
  RecordedOpens opens;
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_TRUE(user.finished());
  // The address arrives as written, with no scheme put in front.
  EXPECT_EQ(opens.targets, std::vector<std::string>{"www.example.test/p7"});
  // First the box; last the second row's selection.
  ASSERT_GE(dialog.listChanges.size(), 2u);
  EXPECT_EQ(dialog.listChanges.front().item, 0);
  // INDEXTOSTATEIMAGEMASK shifts an image index left by 12 bits, so index 2 becomes 0x2000; the
  // mask drops flags such as selection from the comparison.
  EXPECT_EQ(dialog.listChanges.front().oldState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(kUncheckedImage));
  EXPECT_EQ(dialog.listChanges.front().newState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(kCheckedImage));
  EXPECT_EQ(dialog.listChanges.back().item, 1);
  // Compared without a mask: the row is selected, its box is still unchecked, and no other flag is
  // set.
  EXPECT_EQ(dialog.listChanges.back().newState, INDEXTOSTATEIMAGEMASK(kUncheckedImage) | LVIS_SELECTED);
}

TEST(QtMenu, TheRightClickMenuSelectsAllAndCopiesToTheClipboard) {
  DetailsDialog dialog(TestResources(), kDetailsDialog, kTwoUpdates);
  std::u16string shownText;
  User user({
      [] {
        if (!Details()) return false;
        RightClick(DetailsText()->viewport());  // empty: the dialog shows no menu
        // Selecting the row fills the details, so that the next right-click has text to offer a
        // menu for.
        UpdatesList()->topLevelItem(0)->setSelected(true);
        return true;
      },
      [] {
        EXPECT_EQ(ShownMenu(kDetailsMenu), nullptr);
        if (DetailsText()->toPlainText().isEmpty()) return false;
        RightClick(DetailsText()->viewport());
        return true;
      },
      [] {
        QMenu* menu = ShownMenu(kDetailsMenu);
        if (!menu) return false;
        const QList<QAction*> actions = menu->actions();
        // The separator counts as an action, which puts Print at index 3.
        EXPECT_EQ(actions.size(), 4);
        EXPECT_EQ(actions[0]->text(), "&Copy\tCtrl+C");
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_FALSE(actions[3]->isEnabled());  // Print is grayed
        ChooseFromMenu(menu, kSelectAll);
        return true;
      },
      [] {
        // Waits for both the menu to be gone and the selection to be made before opening the menu
        // again.
        if (ShownMenu(kDetailsMenu) || !DetailsText()->textCursor().hasSelection()) return false;
        // Lengths are compared, not strings: selectedText() has U+2029 where toPlainText() has a
        // newline, one character each.
        EXPECT_EQ(DetailsText()->textCursor().selectedText().size(), DetailsText()->toPlainText().size());
        RightClick(DetailsText()->viewport());
        return true;
      },
      [] {
        QMenu* menu = ShownMenu(kDetailsMenu);
        if (!menu) return false;
        ChooseFromMenu(menu, kCopy);
        return true;
      },
      [&] {
        if (ShownMenu(kDetailsMenu)) return false;
        // Read while the dialog is still up, for the comparison with the clipboard after Run().
        shownText = dialog.ItemText(kDetails);
        PressKey(Details(), Qt::Key_Escape);
        return true;
      },
  });
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_TRUE(user.finished());
  EXPECT_EQ(dialog.menuChoices, (std::vector<UINT>{kSelectAll, kCopy}));
  // Makes sure that the text has a line break, so the comparison below also covers the \r\n line
  // ends.
  ASSERT_NE(shownText.find(u"\r\n"), std::u16string::npos);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), shownText);
}

TEST(QtFolderBrowser, TheUserChoosesOrCancelsAndAMissingFolderOpensItsNearestParent) {
  zyvo::testing::TempProfile profile;
  const QString existing = QString::fromStdString(profile.Path("home/Mivora"));
  ASSERT_TRUE(QDir().mkpath(existing + "/Chosen"));
  DetailsDialog dialog(TestResources(), kDetailsDialog, kTwoUpdates);
  // Neither Installs nor Later exists, so the browser has to go up two levels to Mivora.
  dialog.preselectedFolder = (existing + "/Installs/Later").toStdU16String();
  User user({
      [] {
        if (!Details()) return false;
        Control<QPushButton>(Details(), kBrowse)->click();
        return true;
      },
      [&] {
        QFileDialog* browser = ShownFolderBrowser();
        if (!browser) return false;
        EXPECT_EQ(browser->windowTitle(), "Downloaded Installs Location");
        EXPECT_EQ(browser->directory().absolutePath(), existing);
        EXPECT_FALSE(Details()->isEnabled());  // its owner
        browser->setDirectory(existing + "/Chosen");
        BrowserButton(browser, QDialogButtonBox::Open)->click();
        return true;
      },
      [&] {
        if (ShownFolderBrowser() || !dialog.chosenFolder) return false;
        EXPECT_EQ(dialog.chosenFolder, (existing + "/Chosen").toStdU16String());
        Control<QPushButton>(Details(), kBrowse)->click();
        return true;
      },
      [] {
        QFileDialog* browser = ShownFolderBrowser();
        if (!browser) return false;
        BrowserButton(browser, QDialogButtonBox::Cancel)->click();
        return true;
      },
      [&] {
        // The cancelled second browse must clear the folder chosen by the first; a leftover value
        // would keep this step waiting.
        if (ShownFolderBrowser() || dialog.chosenFolder) return false;
        EXPECT_EQ(dialog.browses, 2);
        PressKey(Details(), Qt::Key_Escape);
        return true;
      },
  });
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_TRUE(user.finished());
}

TEST(QtResizing, TheControlsFollowTheirAnchorsAboveTheMinimumSizeAndTheIconsAreGone) {
  DetailsDialog dialog(TestResources(), kDetailsDialog, kTwoUpdates);
  ASSERT_TRUE(dialog.Open());
  QDialog* shown = Details();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isSizeGripEnabled());
  const QSize initial = shown->size();
  EXPECT_EQ(shown->minimumSize(), initial);
  const auto geometry = [&](int id) { return ControlWidget(shown, id)->geometry(); };
  // Taken before the first resize, as the baseline for the comparisons that follow.
  const QRect list = geometry(kUpdates), details = geometry(kDetails), cancel = geometry(kDetailsCancel),
              download = geometry(kDownload), products = geometry(kProducts);

  shown->resize(initial + QSize(120, 60));
  // adjusted() moves the edges separately: here the top left corner stays and the list grows by
  // 120 by 60. The details below move down by 60 and widen, keeping their height.
  EXPECT_EQ(geometry(kUpdates), list.adjusted(0, 0, 120, 60));
  EXPECT_EQ(geometry(kDetails), details.adjusted(0, 60, 120, 60));
  EXPECT_EQ(geometry(kDetailsCancel), cancel.translated(120, 60));
  EXPECT_EQ(geometry(kDownload), download.translated(0, 60));
  EXPECT_EQ(geometry(kProducts), products.translated(120, 0));
  EXPECT_TRUE(DispatchOnePendingMessage());  // the window hears its new size
  const DialogSize size = dialog.window()->size();
  EXPECT_GT(size.width, 300);
  EXPECT_GT(size.height, 160);
  // Cancel is at x 235 when the window is 300 wide and follows the right edge one for one: a width
  // of 360 would give 295.
  EXPECT_EQ(dialog.window()->control(kDetailsCancel)->rect.x, 235 + size.width - 300);

  shown->resize(initial - QSize(100, 50));  // not below the minimum
  EXPECT_EQ(shown->size(), initial);
  EXPECT_EQ(geometry(kUpdates), list);

  const QImage icon = shown->windowIcon().pixmap(16, 16).toImage();
  // The icon has to exist and be fully transparent; a null image has no pixels, and the loop would
  // pass without checking anything.
  ASSERT_FALSE(icon.isNull());
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) EXPECT_EQ(qAlpha(icon.pixel(x, y)), 0);
}

}  // namespace
}  // namespace zyvo::ui::testing
