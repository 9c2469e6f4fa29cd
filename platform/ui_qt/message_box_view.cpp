/*
 * Builds a QMessageBox from the request's texts and flags, runs it modally and turns the clicked
 * button back into an ID* answer. The shared flag helpers decide which buttons appear and which
 * one is the default or answers Escape, while the helpers here supply labels and the icon. A map
 * filled as the buttons are added connects the two halves: Qt reports a button, the caller needs
 * its ID.
 */
#include "ui_qt/message_box_view.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWindow>
#include <QPushButton>
#include <map>

#include "ui/box_buttons.h"
#include "ui/message_box.h"
#include "ui_qt/dialog_view.h"
#include "ui_qt/qt_text.h"
#include "ui_qt/screen_colormap.h"

namespace zyvo::ui::qt {
namespace {

QString ButtonText(int answer) {
  switch (answer) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QStringLiteral("Cancel");
    case IDABORT: return QStringLiteral("&Abort");
    case IDRETRY: return QStringLiteral("&Retry");
    case IDIGNORE: return QStringLiteral("&Ignore");
    case IDYES: return QStringLiteral("&Yes");
    case IDNO: return QStringLiteral("&No");
    case IDTRYAGAIN: return QStringLiteral("&Try Again");
    case IDCONTINUE: return QStringLiteral("&Continue");
    default: return QString::fromStdString(AnswerName(answer));
  }
}

QMessageBox::Icon IconOf(UINT flags) {
  // The same flags also carry the button set and other options, so the icon bits are masked out
  // before comparing.
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int RunMessageBox(const MessageBoxRequest& request) {
  QMessageBox box;
  UseScreenColormap(&box);
  box.setWindowTitle(DisplayText(request.caption));
  box.setText(DisplayText(request.text));
  // Left to itself, Qt guesses whether a text is rich, and a message holding something like "<b>"
  // could lose its tags.
  box.setTextFormat(Qt::PlainText);
  box.setIcon(IconOf(request.flags));
  if (request.flags & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // A window of its own above the owner's, not the owner's child: the
  // framework disables the owner meanwhile, which would disable its children.
  if (DialogView* owner = request.owner ? DialogView::Of(*request.owner) : nullptr) {
    // winId() forces the native window into being; until then windowHandle() is null and could not
    // take a transient parent.
    box.winId();
    box.windowHandle()->setTransientParent(owner->widget()->windowHandle());
  }

  // Every button has the action role: Qt then keeps the platform's order and
  // makes no button the Escape answer of its own accord.
  std::map<QAbstractButton*, int> answers;
  const std::optional<int> escape = EscapeAnswer(request.flags);
  const int fallback = DefaultButton(request.flags);
  for (int answer : ButtonsOf(request.flags)) {
    QPushButton* button = box.addButton(ButtonText(answer), QMessageBox::ActionRole);
    button->setObjectName(QStringLiteral("answer-%1").arg(answer));
    answers[button] = answer;
    if (answer == fallback) box.setDefaultButton(button);
    if (escape && answer == *escape) box.setEscapeButton(button);
  }
  if (request.flags & MB_SETFOREGROUND) box.activateWindow();

  box.exec();
  // When the box closes without a button, clickedButton() is null, which is not in the map, so the
  // default button's answer is returned.
  const auto found = answers.find(box.clickedButton());
  return found != answers.end() ? found->second : fallback;
}

}  // namespace zyvo::ui::qt
