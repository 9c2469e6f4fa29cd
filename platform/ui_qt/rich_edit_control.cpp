// Rich edits: read-only formatted text, its bold runs and links drawn, the
// selection the user makes kept by the window, and the mouse's clicks on
// links and right clicks reported to it.
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <set>

#include "ui_qt/control_view.h"
#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {
namespace {

// The index of the range that holds position, or -1.
int IndexWithin(const std::vector<TextRange>& ranges, int position) {
  const auto found = std::find_if(ranges.begin(), ranges.end(), [&](const TextRange& range) {
    return range.start <= position && position < range.end;
  });
  return found == ranges.end() ? -1 : static_cast<int>(found - ranges.begin());
}

// A document position of Qt counts a block's end as one character, as the
// framework's own text counts a paragraph break: positions are the same.
class RichTextWidget final : public QTextEdit {
 public:
  RichTextWidget(QWidget* parent, InputTarget input, int id) : QTextEdit(parent), input_(input), id_(id) {
    setReadOnly(true);
    viewport()->setMouseTracking(true);
  }

  std::vector<TextRange> links;  // as the window keeps them

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton) {
      input_.RightClick(id_);
      event->accept();
      return;
    }
    if (event->button() == Qt::LeftButton)
      if (const int link = LinkAt(event->position().toPoint()); link >= 0) {
        input_.ClickLink(id_, link);
        event->accept();
        return;
      }
    QTextEdit::mousePressEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    viewport()->setCursor(LinkAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
  }

  // The dialog shows its own menu when it hears the right click.
  void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

 private:
  // The link under point (its anchor names its index), or -1.
  int LinkAt(QPoint point) const {
    bool number = false;
    const int link = anchorAt(point).toInt(&number);
    return number ? link : -1;
  }

  InputTarget input_;
  int id_;
};

class RichEditView final : public ControlView {
 public:
  RichEditView(const ControlState& state, const ControlSetting& setting)
      : RichEditView(new RichTextWidget(setting.dialog, setting.input, state.id()), setting.input, state.id()) {}
  ~RichEditView() override { QObject::disconnect(selections_); }

  void Show(const ControlState& state, ControlAspect what) override {
    if (what == ControlAspect::RichText) ShowRichText(state.rich);
    ControlView::Show(state, what);
  }

 private:
  RichEditView(RichTextWidget* edit, InputTarget input, int id) : ControlView(edit), edit_(edit) {
    selections_ = QObject::connect(edit, &QTextEdit::selectionChanged, edit, [this, input, id] {
      if (showing_) return;
      const QTextCursor cursor = edit_->textCursor();
      input.SelectText(id, TextRange{cursor.selectionStart(), cursor.selectionEnd()});
    });
  }

  void ShowRichText(const RichEditState& rich) {
    showing_ = true;
    if (rich.content.text != shownText_ || rich.content.bold != shownBold_ || rich.links != edit_->links) {
      Fill(rich);
      shownText_ = rich.content.text;
      shownBold_ = rich.content.bold;
      edit_->links = rich.links;
    }
    const TextRange selection = rich.Clamped(rich.selection);
    QTextCursor cursor = edit_->textCursor();
    if (cursor.selectionStart() != selection.start || cursor.selectionEnd() != selection.end) {
      cursor.setPosition(selection.start);
      cursor.setPosition(selection.end, QTextCursor::KeepAnchor);
      edit_->setTextCursor(cursor);
    }
    showing_ = false;
  }

  // The text in pieces of one format each; a paragraph break starts a block.
  void Fill(const RichEditState& rich) {
    edit_->clear();
    const std::u16string& text = rich.content.text;
    std::set<int> cuts{0, static_cast<int>(text.size())};
    for (const TextRange& run : rich.content.bold) cuts.insert({run.start, run.end});
    for (const TextRange& link : rich.links) cuts.insert({link.start, link.end});
    QTextCursor cursor(edit_->document());
    const QColor linkColour = edit_->palette().color(QPalette::Link);
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
      const int start = *it, end = *std::next(it);
      QTextCharFormat format;
      if (IndexWithin(rich.content.bold, start) >= 0) format.setFontWeight(QFont::Bold);
      if (const int link = IndexWithin(rich.links, start); link >= 0) {
        format.setAnchor(true);
        format.setAnchorHref(QString::number(link));
        format.setForeground(linkColour);
        format.setFontUnderline(true);
      }
      std::u16string_view piece = std::u16string_view(text).substr(start, end - start);
      while (!piece.empty()) {
        const std::size_t stop = piece.find(u'\r');
        cursor.insertText(ToQString(piece.substr(0, stop)), format);
        if (stop == std::u16string_view::npos) break;
        cursor.insertBlock();
        piece.remove_prefix(stop + 1);
      }
    }
  }

  RichTextWidget* edit_;
  std::u16string shownText_;
  std::vector<TextRange> shownBold_;
  bool showing_ = false;
  QMetaObject::Connection selections_;
};

}  // namespace

std::unique_ptr<ControlView> MakeRichEditView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<RichEditView>(state, setting);
}

}  // namespace zyvo::ui::qt
