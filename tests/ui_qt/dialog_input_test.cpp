// The user's input through the widgets: typing, clicks, Enter, Escape and
// the close box reach the dialog's handlers from the modal loop, and from
// DispatchOnePendingMessage one at a time; the widgets then show what the
// framework keeps.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include "qt_test_dialogs.h"
#include "qt_test_support.h"

namespace zyvo::ui::testing {
namespace {

// Looked up anew in each step; a null result tells a first step that the modal loop has not shown
// the dialog yet.
QDialog* SignIn() { return ShownDialog(kSignInDialog); }

TEST(QtModalDialogs, TheUserSignsInThroughTheWidgets) {
  SignInDialog dialog;
  // The steps are handed over before Run, because Run returns only once the dialog has ended. A
  // step returns false while the window it waits for is not in the expected state, and true once
  // it has acted.
  User user({
      [] {
        if (!SignIn()) return false;
        EXPECT_EQ(SignIn()->windowTitle(), "Sign In to the Qt Portal");
        EXPECT_TRUE(SignIn()->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(Control<QLabel>(SignIn(), kNameLabel)->text(), "Name:");  // the mnemonic is not drawn
        EXPECT_EQ(Control<QLineEdit>(SignIn(), kPassword)->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(ControlWidget(SignIn(), kPassword)->isEnabled());
        EXPECT_FALSE(ControlWidget(SignIn(), kSignIn)->isEnabled());
        EXPECT_TRUE(ControlWidget(SignIn(), kForgetMe)->isHidden());
        TypeKeys(ControlWidget(SignIn(), kName), "alice");
        return true;
      },
      [] {
        // Checked one step after the typing, since the modal loop has to bring the change of the
        // name to the dialog before the password field is enabled and the link appears.
        EXPECT_TRUE(ControlWidget(SignIn(), kPassword)->isEnabled());
        EXPECT_TRUE(ControlWidget(SignIn(), kForgetMe)->isVisible());
        TypeKeys(ControlWidget(SignIn(), kPassword), "wrong");
        return true;
      },
      [] {
        // The click alone does not open the failure box: the loop delivers it to the dialog first,
        // so the box is looked for in the next step.
        Control<QPushButton>(SignIn(), kSignIn)->click();
        return true;
      },
      [] {
        QMessageBox* box = ShownMessageBox();
        if (!box) return false;
        EXPECT_EQ(box->windowTitle(), "Sign On Failure");
        EXPECT_EQ(box->text(), "The password is wrong.");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_FALSE(SignIn()->isEnabled());  // the box stands over its owner
        EXPECT_EQ(box->windowHandle()->transientParent(), SignIn()->windowHandle());
        BoxButton(box, IDOK)->click();
        return true;
      },
      [] {
        // The owner takes input again only when the box has gone, so the step waits for that
        // before it types.
        if (ShownMessageBox()) return false;
        EXPECT_TRUE(SignIn()->isEnabled());
        auto* password = Control<QLineEdit>(SignIn(), kPassword);
        // Typing replaces the selection. Without it the new letters would join the "wrong" that is
        // still in the field, and the second attempt would fail as well.
        password->selectAll();
        TypeKeys(password, "right");
        return true;
      },
      [] {
        PressKey(SignIn(), Qt::Key_Return);  // the default button
        return true;
      },
  });
  EXPECT_EQ(dialog.Run(), IDOK);
  EXPECT_TRUE(user.finished());
  EXPECT_EQ(dialog.failedAttempts, 1);
  EXPECT_EQ(dialog.name, u"alice");
  EXPECT_EQ(dialog.password, u"right");
  // Ending the dialog has to remove its window too, not just make Run return.
  EXPECT_TRUE(TopLevels("dialog-500").empty());
}

TEST(QtModalDialogs, EscapeTheCloseBoxAndCancelEachEndTheDialogWithCancel) {
  // The name serves only to tell in a failure message which of the ways went wrong.
  struct Way {
    const char* name;
    std::function<void(QDialog*)> act;
  };
  const Way ways[] = {
      {"Escape", [](QDialog* dialog) { PressKey(dialog, Qt::Key_Escape); }},
      {"close box", [](QDialog* dialog) { dialog->close(); }},
      {"Cancel", [](QDialog* dialog) { Control<QPushButton>(dialog, kCancel)->click(); }},
  };
  for (const Way& way : ways) {
    // Each way ends its dialog, so each one needs a fresh dialog and a fresh user. The step may
    // hold `way` by reference because Run finishes within the same round of the loop.
    SignInDialog dialog;
    User user({[&] {
      if (!SignIn()) return false;
      way.act(SignIn());
      return true;
    }});
    EXPECT_EQ(dialog.Run(), IDCANCEL) << way.name;
    EXPECT_TRUE(user.finished()) << way.name;
  }
}

TEST(QtModalDialogs, LinksAndCheckBoxesDoWhatTheFrameworkSays) {
  // Collects the addresses that links ask to open, so the test can compare them after Run; it has
  // to live for as long as the dialog can be clicked.
  RecordedOpens opens;
  SignInDialog dialog;
  User user({
      [] {
        if (!SignIn()) return false;
        auto* forgetMe = Control<QLabel>(SignIn(), kForgetMe);
        auto* forgot = Control<QLabel>(SignIn(), kForgotPassword);
        // The two links differ: this one reports its click to the dialog and looks plain, while
        // the other opens an address, is underlined and shows that address as its tool tip.
        EXPECT_FALSE(forgetMe->font().underline());
        EXPECT_TRUE(forgetMe->toolTip().isEmpty());
        EXPECT_TRUE(forgot->font().underline());
        EXPECT_EQ(forgot->toolTip(), QString::fromStdU16String(kResetAddress));
        EXPECT_EQ(forgot->cursor().shape(), Qt::PointingHandCursor);
        ClickWithMouse(forgot);
        TypeKeys(ControlWidget(SignIn(), kName), "bob");
        return true;
      },
      [] {
        Control<QCheckBox>(SignIn(), kRememberName)->click();      // toggles itself
        Control<QCheckBox>(SignIn(), kRememberPassword)->click();  // its dialog would have to check it
        return true;
      },
      [] {
        EXPECT_TRUE(Control<QCheckBox>(SignIn(), kRememberName)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(SignIn(), kRememberPassword)->isChecked());
        // Forgetting empties the name "bob" and hides the link again, which the next step can see
        // once the click has been delivered.
        ClickWithMouse(ControlWidget(SignIn(), kForgetMe));
        return true;
      },
      [] {
        EXPECT_TRUE(Control<QLineEdit>(SignIn(), kName)->text().isEmpty());
        EXPECT_TRUE(ControlWidget(SignIn(), kForgetMe)->isHidden());
        // A click on a plain static is no input.
        ClickWithMouse(ControlWidget(SignIn(), kNameLabel));
        PressKey(SignIn(), Qt::Key_Escape);
        return true;
      },
  });
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_TRUE(user.finished());
  EXPECT_EQ(dialog.forgetMeClicks, 1);
  EXPECT_EQ(opens.targets, std::vector<std::string>{"https://accounts.example.test/reset"});
  EXPECT_EQ(dialog.name, u"");
}

TEST(QtModalDialogs, AModalDialogDisablesItsOwnerAndStandsOverIt) {
  TransferDialog owner;
  // The owner has to be on screen first, as its handle is passed to Run and its widget is compared
  // inside the step.
  ASSERT_TRUE(owner.Start(100));
  QDialog* ownerWidget = ShownDialog(kTransferDialog);
  SignInDialog dialog;
  User user({[&] {
    if (!SignIn()) return false;
    EXPECT_FALSE(ownerWidget->isEnabled());
    EXPECT_EQ(SignIn()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(SignIn()->windowHandle()->transientParent(), ownerWidget->windowHandle());
    // Centred over its owner.
    const QPoint offCentre = SignIn()->frameGeometry().center() - ownerWidget->frameGeometry().center();
    // Centres are whole pixels, so halving an odd difference may shift one by a pixel: an offset
    // of (1, 0) has length 1 and passes, (1, 1) has length 2 and fails.
    EXPECT_LE(offCentre.manhattanLength(), 1);
    Control<QPushButton>(ownerWidget, kCancelTransfer)->click();  // refused: the owner takes no input
    PressKey(SignIn(), Qt::Key_Escape);
    return true;
  }});
  EXPECT_EQ(dialog.Run(owner.handle()), IDCANCEL);
  EXPECT_TRUE(user.finished());
  EXPECT_TRUE(ownerWidget->isEnabled());
  // The refused click must not have been queued either, or it would arrive now that the owner is
  // enabled again.
  EXPECT_FALSE(DispatchOnePendingMessage());
  EXPECT_EQ(owner.cancelClicks, 0);
}

TEST(QtModelessDialogs, EachDispatchDeliversAtMostOneAction) {
  TransferDialog transfer;
  ASSERT_TRUE(transfer.Start(100));
  auto* cancel = Control<QPushButton>(ShownDialog(kTransferDialog), kCancelTransfer);
  EXPECT_FALSE(DispatchOnePendingMessage());
  // No loop runs here, so both clicks wait. The count then goes 0, 1, 2 with one dispatch each,
  // and a third dispatch finds nothing and returns false.
  cancel->click();
  cancel->click();
  EXPECT_EQ(transfer.cancelClicks, 0);  // nothing reaches the dialog before a dispatch
  EXPECT_TRUE(DispatchOnePendingMessage());
  EXPECT_EQ(transfer.cancelClicks, 1);
  EXPECT_TRUE(DispatchOnePendingMessage());
  EXPECT_EQ(transfer.cancelClicks, 2);
  EXPECT_FALSE(DispatchOnePendingMessage());

  // Input that Qt has yet to turn into a click: a key press posted to the button.
  cancel->setFocus();
  // Qt owns posted events and deletes them, hence the plain new. Press and release are both
  // needed, as a button clicks on the release; one dispatch takes in both and delivers the single
  // click they make.
  QCoreApplication::postEvent(cancel, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
  QCoreApplication::postEvent(cancel, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
  EXPECT_TRUE(DispatchOnePendingMessage());
  EXPECT_EQ(transfer.cancelClicks, 3);

  // What arrives for a window that went is dropped.
  cancel->click();
  // The window goes between the click and its dispatch, so the queued click has no receiver left.
  // `cancel` must not be used from here on.
  transfer.DestroyWindow();
  EXPECT_FALSE(DispatchOnePendingMessage());
}

}  // namespace
}  // namespace zyvo::ui::testing
