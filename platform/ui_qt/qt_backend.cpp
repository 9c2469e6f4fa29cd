/*
 * Routes the framework's calls either to Qt or to the headless back end. Calls about a window
 * mostly go by whether it has a DialogView, which it gets only when created on Qt's thread; calls
 * without a window check the current thread instead. Widgets queue what the user does in actions_,
 * and the modal loop and DispatchOnePending take it out one action at a time, so the framework's
 * handlers run from there.
 */
#include "ui_qt/qt_backend.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMimeData>
#include <QThread>

#include "ui_qt/dialog_view.h"
#include "ui_qt/folder_browser_view.h"
#include "ui_qt/menu_view.h"
#include "ui_qt/message_box_view.h"
#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {

// Needs a living application object, which the module's entry point secures before it creates the
// back end.
bool QtBackend::OnQtThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

void QtBackend::WindowCreated(DialogWindow& window) {
  if (OnQtThread()) window.AttachView(std::make_unique<DialogView>(window, actions_));
}

void QtBackend::WindowChanged(DialogWindow& window, WindowAspect what) {
  if (DialogView* view = DialogView::Of(window)) view->ShowWindow(what);
}

void QtBackend::ControlChanged(DialogWindow& window, int id, ControlAspect what) {
  if (DialogView* view = DialogView::Of(window)) view->ShowControl(id, what);
}

void QtBackend::Repaint(DialogWindow& window, int id) {
  if (DialogView* view = DialogView::Of(window)) view->Repaint(id);
}

// The view, and its widgets, go right after this.
void QtBackend::WindowDestroyed(DialogWindow& window) {}

void QtBackend::RunModalLoop(DialogWindow& window) {
  if (!DialogView::Of(window)) return elsewhere_.RunModalLoop(window);
  // A delivered action may destroy the window; this reference keeps it readable for the loop's
  // condition.
  const std::shared_ptr<DialogWindow> keep = window.shared_from_this();
  QEventLoop loop;
  // Queued actions go first, and the end conditions are checked again after each. The loop waits
  // for Qt events only when nothing was delivered, since waiting with an action still queued could
  // stall it.
  while (!window.ended() && !window.destroyed())
    if (!actions_.DeliverOne()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

bool QtBackend::DispatchOnePending() {
  if (!OnQtThread()) return false;
  // Qt is pumped only when the queue is empty, so actions already waiting are delivered before new
  // input is gathered.
  if (actions_.empty()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return actions_.DeliverOne();
}

int QtBackend::ShowMessageBox(const MessageBoxRequest& request) {
  if (!OnQtThread()) return elsewhere_.ShowMessageBox(request);
  return RunMessageBox(request);
}

void QtBackend::Beep(UINT type) {
  if (OnQtThread()) QApplication::beep();
}

void QtBackend::SetWaitCursor(bool shown) {
  if (!OnQtThread()) return;
  // Qt stacks override cursors: after two calls with true, it takes two with false to bring the
  // normal cursor back.
  if (shown)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

int QtBackend::TextWidth(const DialogWindow& window, int id, std::u16string_view text) {
  if (DialogView* view = DialogView::Of(window)) return view->TextWidth(id, text);
  return elsewhere_.TextWidth(window, id, text);
}

UINT QtBackend::ShowPopupMenu(const MenuRequest& request) {
  if (!OnQtThread()) return elsewhere_.ShowPopupMenu(request);
  return RunPopupMenu(request);
}

std::optional<std::u16string> QtBackend::BrowseForFolder(const FolderBrowseRequest& request) {
  if (!OnQtThread()) return elsewhere_.BrowseForFolder(request);
  return RunFolderBrowser(request);
}

void QtBackend::SetClipboardText(std::u16string_view text) {
  if (!OnQtThread()) return elsewhere_.SetClipboardText(text);
  QGuiApplication::clipboard()->setText(ToQString(text));
}

std::optional<std::u16string> QtBackend::ClipboardText() {
  if (!OnQtThread()) return elsewhere_.ClipboardText();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return std::nullopt;
  return FromQString(data->text());
}

}  // namespace zyvo::ui::qt
