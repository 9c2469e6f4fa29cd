// Statics (text, links, notifying statics) and edits.
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "ui/window_styles.h"
#include "ui_qt/control_view.h"
#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {
namespace {

// The SS_TYPEMASK bits hold one number rather than separate flags, so they are compared as a
// whole. SS_CENTER with SS_CENTERIMAGE gives AlignHCenter | AlignVCenter; a type without a case of
// its own is aligned left.
Qt::Alignment StaticAlignment(std::uint32_t style) {
  const Qt::Alignment vertical = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: return Qt::AlignHCenter | vertical;
    case SS_RIGHT: return Qt::AlignRight | vertical;
    default: return Qt::AlignLeft | vertical;
  }
}

// A label that reports clicks while its control reacts to them (a link, or
// a static with SS_NOTIFY).
class StaticLabel final : public QLabel {
 public:
  StaticLabel(QWidget* parent, InputTarget input, int id) : QLabel(parent), input_(input), id_(id) {}
  void SetClickable(bool clickable) { clickable_ = clickable; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release has to fall inside the label, so dragging off it before letting go cancels the
    // click.
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      input_.Click(id_);
    QLabel::mouseReleaseEvent(event);
  }

 private:
  InputTarget input_;
  int id_;
  bool clickable_ = false;
};

class StaticView final : public ControlView {
 public:
  // The public constructor creates the widget and delegates to the private one, which can then
  // give the same pointer to ControlView and to label_ without a cast. The two edit views are
  // built the same way.
  StaticView(const ControlState& state, const ControlSetting& setting)
      : StaticView(new StaticLabel(setting.dialog, setting.input, state.id()), state) {}

  void Show(const ControlState& state, ControlAspect what) override {
    if (what == ControlAspect::Text) {
      QString text = DisplayText(state.text);
      // Under SS_NOPREFIX an ampersand is ordinary text, so the text stays as it is.
      if (!(state.style() & SS_NOPREFIX)) text = WithoutMnemonics(text);
      if (label_->text() != text) label_->setText(text);
    }
    if (what == ControlAspect::Link) ShowLink(state);
    ControlView::Show(state, what);
  }

 private:
  StaticView(StaticLabel* label, const ControlState& state) : ControlView(label), label_(label) {
    const std::uint32_t type = state.style() & SS_TYPEMASK;
    // QLabel guesses the format by default and would take a text such as "<b>" for markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(StaticAlignment(state.style()));
    label->setWordWrap(type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP);
  }

  // A static, once made into a link, stays one.
  void ShowLink(const ControlState& state) {
    // This comes before the test for a link, so that a static without one also has its clicks
    // switched on or off.
    label_->SetClickable(state.isClickable());
    if (!state.link) return;
    QFont font = label_->font();
    font.setUnderline(state.link->underlined);
    label_->setFont(font);
    QPalette palette = label_->palette();
    // The colour is read from the Link role, which is not changed here, so showing the link again
    // gives the same result.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    label_->setPalette(palette);
    label_->setCursor(Qt::PointingHandCursor);
    label_->setToolTip(state.link->tooltip ? DisplayText(state.link->address) : QString());
  }

  StaticLabel* label_;
};

// The edit's whole text goes to the window at each change the user makes;
// text the framework sets is not reported back.
class LineEditView final : public ControlView {
 public:
  LineEditView(const ControlState& state, const ControlSetting& setting)
      : LineEditView(new QLineEdit(setting.dialog), state, setting.input) {}

  void Show(const ControlState& state, ControlAspect what) override {
    const QString text = ToQString(state.text);
    // setText moves the cursor to the end and drops the selection and the undo history. Skipping
    // it for equal text keeps the user's place when the control is shown again after typing.
    if (what == ControlAspect::Text && edit_->text() != text) edit_->setText(text);
    ControlView::Show(state, what);
  }

 private:
  LineEditView(QLineEdit* edit, const ControlState& state, InputTarget input) : ControlView(edit), edit_(edit) {
    const std::uint32_t style = state.style();
    edit->setEchoMode(state.isPassword() ? QLineEdit::Password : QLineEdit::Normal);
    edit->setReadOnly((style & ES_READONLY) != 0);
    edit->setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    edit->setFrame((style & WS_BORDER) || (state.source->exStyle & WS_EX_CLIENTEDGE));
    const int id = state.id();
    // textEdited is emitted for the user's changes but not for setText, so no guard is needed
    // here. The lambda holds copies of input and id and nothing of the view, so it does not depend
    // on the view's lifetime.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [input, id](const QString& text) { input.Type(id, FromQString(text)); });
  }

  QLineEdit* edit_;
};

class MultiLineEditView final : public ControlView {
 public:
  MultiLineEditView(const ControlState& state, const ControlSetting& setting)
      : MultiLineEditView(new QPlainTextEdit(setting.dialog), state, setting.input) {}
  // The widget outlives the view by a moment (its dialog deletes it).
  ~MultiLineEditView() override { QObject::disconnect(changes_); }

  void Show(const ControlState& state, ControlAspect what) override {
    const QString text = DisplayText(state.text);
    if (what == ControlAspect::Text && edit_->toPlainText() != text) {
      // setPlainText emits textChanged before it returns. The flag is up for just that call, so
      // the handler can tell the framework's text from the user's.
      showing_ = true;
      edit_->setPlainText(text);
      showing_ = false;
    }
    ControlView::Show(state, what);
  }

 private:
  MultiLineEditView(QPlainTextEdit* edit, const ControlState& state, InputTarget input)
      : ControlView(edit), edit_(edit) {
    edit->setReadOnly((state.style() & ES_READONLY) != 0);
    // A horizontal scroll bar means that long lines run on; without one they wrap at the widget's
    // width.
    edit->setLineWrapMode((state.style() & WS_HSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    const int id = state.id();
    // textChanged is emitted for changes by the program as well as by the user, hence the test of
    // showing_. The lambda reaches showing_ and edit_ through this, so the connection is kept in
    // changes_ for the destructor to cut.
    changes_ = QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this, input, id] {
      if (showing_) return;
      // The platform's multi-line edits hold "\r\n" line breaks.
      QString text = edit_->toPlainText();
      // toPlainText separates lines with a single '\n', so "a\nb" (3 characters) is reported as
      // "a\r\nb" (4).
      text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
      input.Type(id, FromQString(text));
    });
  }

  QPlainTextEdit* edit_;
  bool showing_ = false;
  QMetaObject::Connection changes_;
};

}  // namespace

std::unique_ptr<ControlView> MakeStaticView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<StaticView>(state, setting);
}

std::unique_ptr<ControlView> MakeEditView(const ControlState& state, const ControlSetting& setting) {
  // ES_MULTILINE is read once, here: the kind of widget is fixed for the life of the view.
  if (state.style() & ES_MULTILINE) return std::make_unique<MultiLineEditView>(state, setting);
  return std::make_unique<LineEditView>(state, setting);
}

}  // namespace zyvo::ui::qt
