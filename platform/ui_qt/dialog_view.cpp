/*
 * Builds a dialog's widgets from its DialogWindow and carries changes both ways. State flows in
 * through ShowWindow and ShowControl, which read the window afresh and set the widgets; keys,
 * close requests and new sizes flow out through InputTarget. Controls are found by index, so
 * controls_ must keep the order of window_.controls(). Placement and layout use the template's
 * dialog units, measured with the font the widgets show.
 */
#include "ui_qt/dialog_view.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include "ui/window_styles.h"
#include "ui_qt/qt_text.h"
#include "ui_qt/screen_colormap.h"

namespace zyvo::ui::qt {

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Posted for the window to act on; nothing here closes the dialog. Enter is left alone while a
    // multi-line edit has the focus, where it belongs to the text.
    input_.Post(UserAction::Kind::Escape);
  } else if (enter && !qobject_cast<QPlainTextEdit*>(focusWidget())) {
    input_.Post(UserAction::Kind::Enter);
  } else {
    QWidget::keyPressEvent(event);  // not QDialog's, which would end the dialog itself
    return;
  }
  event->accept();
}

// The framework hides and destroys the window; a close event only ever comes
// from the user.
void DialogWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  // Without a close box the request is dropped, such as one from a window manager's shortcut.
  if (hasCloseBox_) input_.Post(UserAction::Kind::CloseBox);
}

void DialogWidget::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Empty while the view is being built or torn down, so sizes set then reach nobody.
  if (resized) resized(size());
}

// Members are initialised in the order they are declared: font_ must come before units_, which
// measures it, and units_ before initialSize_, which is computed with it.
DialogView::DialogView(DialogWindow& window, UserActions& actions)
    : window_(window),
      font_(TemplateFont(window.source())),
      units_(font_),
      widget_(new DialogWidget(InputTarget(actions, window), window.hasCloseBox())),
      input_(actions, window),
      initialSize_(units_.ToSize(window.source().width, window.source().height)) {
  const resources::DialogTemplate& source = window.source();
  widget_->setObjectName(QStringLiteral("dialog-%1").arg(source.id));
  UseScreenColormap(widget_);
  // Set before the controls are made, which inherit it as children of this widget.
  widget_->setFont(font_);
  widget_->setWindowFlags(Flags());
  if (window.resizable())
    widget_->resize(initialSize_);
  else
    widget_->setFixedSize(initialSize_);
  widget_->setWindowTitle(DisplayText(window.caption()));
  widget_->setEnabled(window.enabled());
  if (window.modal() && window.owner()) widget_->setWindowModality(Qt::WindowModal);
  KeepAboveOwner();
  const ControlSetting setting{widget_, units_, InputTarget(actions, window), window.resourceModule()};
  controls_.reserve(window.controls().size());
  // One view for each state, in the same order: Control turns a state's position into an index
  // here.
  for (const ControlState& state : window.controls()) controls_.push_back(MakeControlView(state, setting));
  // Set after the controls exist, since Resized moves them.
  widget_->resized = [this](QSize size) { Resized(size); };
  Place();
}

// The controls' views go first: their widgets die with the dialog's widget.
DialogView::~DialogView() {
  // Cut first, so that no resize during destruction reaches views that are already gone.
  widget_->resized = nullptr;
  controls_.clear();
  delete widget_;
}

DialogView* DialogView::Of(const DialogWindow& window) { return dynamic_cast<DialogView*>(window.view()); }

Qt::WindowFlags DialogView::Flags() const {
  const std::uint32_t style = window_.source().style;
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME; a window with just one of them has
  // no title bar, hence the comparison with the whole mask.
  if ((style & WS_CAPTION) == WS_CAPTION)
    flags |= Qt::WindowTitleHint;
  else
    flags |= Qt::FramelessWindowHint;
  if (window_.hasCloseBox()) flags |= Qt::WindowCloseButtonHint;
  if (window_.topmost()) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

void DialogView::KeepAboveOwner() {
  const DialogWindow* owner = window_.owner();
  const DialogView* ownerView = owner ? Of(*owner) : nullptr;
  if (!ownerView) return;
  widget_->winId();  // makes the native window that the link is set on
  widget_->windowHandle()->setTransientParent(ownerView->widget_->windowHandle());
}

// The template's position counts from the top left of the owner's frame, or of the screen's usable
// area. With the owner at x 200, a template x of 10 and a base width of 7, the dialog goes to 200
// + 18 = 218.
void DialogView::Place() {
  const DialogWindow* owner = window_.owner();
  const DialogView* ownerView = owner ? Of(*owner) : nullptr;
  QRect area;
  if (ownerView)
    area = ownerView->widget_->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  const QSize size = widget_->frameGeometry().size();
  const resources::DialogTemplate& source = window_.source();
  if (window_.centred())
    widget_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  else
    widget_->move(area.topLeft() + QPoint(units_.ToX(source.x), units_.ToY(source.y)));
}

void DialogView::ShowWindow(WindowAspect what) {
  switch (what) {
    case WindowAspect::Caption: widget_->setWindowTitle(DisplayText(window_.caption())); break;
    case WindowAspect::Visibility:
      widget_->setVisible(window_.visible());
      // Its frame is known once it is shown: placed again, as asked.
      if (window_.visible() && !shownOnce_) {
        shownOnce_ = true;
        Place();
      }
      // The Foreground case ignores a hidden window, so a request made before showing is carried
      // out here.
      if (window_.visible() && window_.foreground()) ShowWindow(WindowAspect::Foreground);
      break;
    case WindowAspect::Enabled: widget_->setEnabled(window_.enabled()); break;
    case WindowAspect::Topmost:
      // New flags remake the native window, hidden; it comes back where it was.
      widget_->setWindowFlags(Flags());
      // The link to the owner is set on the native window, so a remade one needs it again.
      KeepAboveOwner();
      if (window_.visible()) widget_->show();
      break;
    case WindowAspect::Position: Place(); break;
    case WindowAspect::Foreground:
      if (!window_.visible()) break;
      widget_->raise();
      widget_->activateWindow();
      break;
    case WindowAspect::Icons: ShowIcons(); break;
    case WindowAspect::Resizing: ShowResizing(); break;
  }
}

// A window without icons shows an empty one: an unset icon would be the
// application's.
void DialogView::ShowIcons() {
  if (window_.icons()) return widget_->setWindowIcon(QIcon());
  QPixmap none(16, 16);
  none.fill(Qt::transparent);
  widget_->setWindowIcon(QIcon(none));
}

void DialogView::ShowResizing() {
  const std::optional<ResizeSetup>& setup = window_.resizing();
  if (!setup) return;
  widget_->setSizeGripEnabled(setup->sizeGrip);
  if (setup->minimumIsInitial) widget_->setMinimumSize(initialSize_);
  // Applies the rules to the present size at once, without waiting for the user to resize.
  Resized(widget_->size());
}

void DialogView::Resized(QSize size) {
  // Measured from the initial size, and each control from its template rectangle, not from where
  // it stands now. Repeated resizing therefore adds up no rounding errors, and going back to the
  // initial size restores the layout.
  const int dx = size.width() - initialSize_.width(), dy = size.height() - initialSize_.height();
  if (const std::optional<ResizeSetup>& setup = window_.resizing())
    for (const ResizeRule& rule : setup->rules) {
      const ControlState* state = nullptr;
      ControlView* view = Control(rule.controlId, &state);
      if (!view) continue;
      const resources::DialogControl& made = *state->source;
      const QRect initial = units_.ToRect(made.x, made.y, made.width, made.height);
      const DialogRect moved = Anchored(DialogRect{initial.x(), initial.y(), initial.width(), initial.height()},
                                        rule.anchors, dx, dy);
      view->widget()->setGeometry(moved.x, moved.y, moved.width, moved.height);
    }
  const DialogSize units{units_.FromX(size.width()), units_.FromY(size.height())};
  // Reported once the dialog has been shown, and just when the size in dialog units differs from
  // the window's. At a base width of 7, widths of 701 and 702 pixels are both 401 units, so that
  // step posts nothing.
  if (shownOnce_ && window_.resizable() && units != window_.size()) input_.Resize(units);
}

int DialogView::TextWidth(int id, std::u16string_view text) {
  const ControlState* state = nullptr;
  ControlView* view = Control(id, &state);
  // An unknown control is measured in the dialog's font.
  return QFontMetrics(view ? view->widget()->font() : font_).horizontalAdvance(ToQString(text));
}

ControlView* DialogView::Control(int id, const ControlState** state) {
  *state = window_.control(id);
  if (!*state) return nullptr;
  // The state points into the window's own array, so its distance from the start is the index of
  // its view. Callers use the state just when a view is returned.
  const auto index = static_cast<std::size_t>(*state - window_.controls().data());
  return index < controls_.size() ? controls_[index].get() : nullptr;
}

void DialogView::ShowControl(int id, ControlAspect what) {
  const ControlState* state = nullptr;
  if (ControlView* view = Control(id, &state)) view->Show(*state, what);
}

void DialogView::ShowControl(int id) {
  const ControlState* state = nullptr;
  if (ControlView* view = Control(id, &state)) view->ShowAll(*state);
}

void DialogView::Repaint(int id) {
  // Id 0 stands for the whole dialog.
  if (id == 0) return widget_->repaint();
  const ControlState* state = nullptr;
  if (ControlView* view = Control(id, &state)) view->widget()->repaint();
}

}  // namespace zyvo::ui::qt
