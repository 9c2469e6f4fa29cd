// Message boxes as QMessageBox: the buttons of the flags in the platform's
// order, the default button, what Escape answers, the icon; and the wait
// cursor.
#include <QPushButton>
#include <QWindow>
#include <algorithm>

#include "qt_test_dialogs.h"
#include "qt_test_support.h"
#include "ui/message_box.h"

namespace zyvo::ui::testing {
namespace {

// The box's buttons from left to right, by their answers.
std::vector<int> AnswersInOrder(QMessageBox* box) {
  // The x position comes first in each pair, so sorting the pairs puts the buttons in their order
  // on screen.
  std::vector<std::pair<int, int>> placed;
  for (QAbstractButton* button : box->buttons()) {
    // The answer is the number after the first hyphen of the object name: a name ending in "-6"
    // gives 6. The positions mean something only once the box is shown and laid out.
    const QString name = button->objectName();
    placed.emplace_back(button->mapToGlobal(QPoint(0, 0)).x(), name.mid(name.indexOf('-') + 1).toInt());
  }
  std::sort(placed.begin(), placed.end());
  std::vector<int> answers;
  for (const auto& [x, answer] : placed) answers.push_back(answer);
  return answers;
}

TEST(QtMessageBoxes, HaveTheButtonsIconAndDefaultOfTheirFlagsAndAnswerWithTheButtonClicked) {
  struct Case {
    UINT flags;
    std::vector<int> buttons;
    std::vector<QString> texts;
    int defaultAnswer;
    int escapeAnswer;  // 0: Escape does nothing
    QMessageBox::Icon icon;
    int clicked;  // without an Escape answer: the button clicked after Escape did nothing
  };
  // Escape answers Cancel where there is such a button and OK where that is the only one; Yes/No
  // and Abort/Retry/Ignore have no answer for it. Without an MB_DEFBUTTON flag the first button is
  // the default.
  const Case cases[] = {
      {MB_OK, {IDOK}, {"OK"}, IDOK, IDOK, QMessageBox::NoIcon, 0},
      {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONASTERISK, {IDOK, IDCANCEL}, {"OK", "Cancel"}, IDCANCEL, IDCANCEL,
       QMessageBox::Information, 0},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, {"&Yes", "&No"}, IDYES, 0, QMessageBox::Question, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONEXCLAMATION, {IDYES, IDNO, IDCANCEL}, {"&Yes", "&No", "Cancel"},
       IDCANCEL, IDCANCEL, QMessageBox::Warning, 0},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, {IDABORT, IDRETRY, IDIGNORE}, {"&Abort", "&Retry", "&Ignore"}, IDABORT, 0,
       QMessageBox::Critical, IDIGNORE},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, {"&Retry", "Cancel"}, IDRETRY, IDCANCEL, QMessageBox::NoIcon, 0},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
       {"Cancel", "&Try Again", "&Continue"}, IDTRYAGAIN, IDCANCEL, QMessageBox::NoIcon, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags);
    // Filled inside the step while the box exists, and compared after the box and its buttons have
    // gone.
    std::vector<QString> texts;
    std::vector<User::Step> steps{[&] {
      QMessageBox* box = ShownMessageBox();
      if (!box) return false;
      EXPECT_EQ(box->windowTitle(), "Caption");
      EXPECT_EQ(box->text(), "first line\nsecond line");
      EXPECT_EQ(box->icon(), c.icon);
      EXPECT_EQ(AnswersInOrder(box), c.buttons);
      for (int answer : c.buttons) texts.push_back(BoxButton(box, answer)->text());
      EXPECT_EQ(box->defaultButton(), BoxButton(box, c.defaultAnswer));
      // Pressed in every case: it either ends the box at once or has to leave it standing for the
      // second step.
      PressKey(box, Qt::Key_Escape);
      return true;
    }};
    // Added only where Escape has no answer. In the other cases the box is gone by then, and a
    // step waiting for it could not finish.
    if (c.escapeAnswer == 0)
      steps.push_back([&] {
        QMessageBox* box = ShownMessageBox();
        EXPECT_NE(box, nullptr) << "Escape answered a box without an Escape answer";
        if (box) BoxButton(box, c.clicked)->click();
        return true;
      });
    User user(std::move(steps));
    const int answer = MessageBox(nullptr, u"first line\r\nsecond line", u"Caption", c.flags);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(texts, c.texts);
    // For MB_YESNO the escapeAnswer is 0, so the clicked IDNO is expected; for MB_OK it is IDOK,
    // which Escape gave.
    EXPECT_EQ(answer, c.escapeAnswer != 0 ? c.escapeAnswer : c.clicked);
  }
}

TEST(QtMessageBoxes, StandOverTheirOwnerAndOnTopWhenAsked) {
  TransferDialog owner;
  ASSERT_TRUE(owner.Start(100));
  QDialog* ownerWidget = ShownDialog(kTransferDialog);
  User user({[&] {
    QMessageBox* box = ShownMessageBox();
    if (!box) return false;
    EXPECT_FALSE(ownerWidget->isEnabled());
    // The box has to stay usable although the window it belongs to is disabled.
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->windowHandle()->transientParent(), ownerWidget->windowHandle());
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    BoxButton(box, IDNO)->click();
    return true;
  }});
  EXPECT_EQ(MessageBox(owner.handle(), u"Stop the transfer?", u"Transfer", MB_YESNO | MB_TOPMOST), IDNO);
  EXPECT_TRUE(user.finished());
  EXPECT_TRUE(ownerWidget->isEnabled());
}

TEST(QtWaitCursor, ShowsWhileAWaitCursorLives) {
  // The override cursor belongs to the whole application, so one left over from elsewhere would
  // spoil the checks below.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    WaitCursor outer;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      WaitCursor inner;
      inner.Restore();
      // The inner object gives back only its own share; the outer one still asks for the cursor.
      EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    // The inner destructor ran after Restore and must not give back a second time, or the outer
    // cursor would be lost here.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    outer.Restore();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // The same holds for the outer object: its destructor finds nothing left to undo.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(MessageBeep(MB_ICONEXCLAMATION), TRUE);
}

}  // namespace
}  // namespace zyvo::ui::testing
