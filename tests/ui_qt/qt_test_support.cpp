/*
 * Finds the back end's widgets by object name among Qt's top-level widgets, feeds them made-up
 * mouse and key events, and measures the images they render to. Events go through sendEvent, so
 * the widget has handled each one when the helper returns. A User runs its steps from a timer,
 * which lets a test act while a modal loop holds up the test body; ProcessEventsUntil runs a loop
 * of its own for tests that have none.
 */
#include "qt_test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <cstdlib>

namespace zyvo::ui::testing {
namespace {

// Counts false answers of one step, not time.
constexpr int kStepTries = 2000;
// Only a broken back end makes a wait last this long.
constexpr int kGiveUpMilliseconds = 20000;

}  // namespace

std::vector<QWidget*> TopLevels(const QString& name) {
  std::vector<QWidget*> found;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == name) found.push_back(widget);
  return found;
}

QDialog* ShownDialog(unsigned templateId) {
  // Names need not be unique: a hidden dialog of the same template may still exist, so the search
  // goes on to one that is visible.
  for (QWidget* widget : TopLevels(QStringLiteral("dialog-%1").arg(templateId)))
    if (widget->isVisible()) return dynamic_cast<QDialog*>(widget);
  return nullptr;
}

QWidget* ControlWidget(QWidget* dialog, int id) {
  // A null dialog gives null, so the result of ShownDialog can be passed straight in.
  return dialog ? dialog->findChild<QWidget*>(QStringLiteral("control-%1").arg(id)) : nullptr;
}

QMessageBox* ShownMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = dynamic_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  return nullptr;
}

QAbstractButton* BoxButton(QMessageBox* box, int answer) {
  return box ? box->findChild<QAbstractButton*>(QStringLiteral("answer-%1").arg(answer)) : nullptr;
}

void TypeKeys(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    // The key code is 0 and only the text is set, which is enough for widgets that insert typed
    // text. Code that looks at key() needs PressKey, which sends a code and no text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }
}

void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

void ClickWithMouse(QWidget* widget) { ClickAt(widget, QPoint(widget->width() / 2, widget->height() / 2)); }

void ClickAt(QWidget* widget, QPoint point, Qt::MouseButton button) {
  const QPointF inside(point);
  const QPointF global = widget->mapToGlobal(inside);
  QMouseEvent press(QEvent::MouseButtonPress, inside, global, button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  // The buttons still held after a release are none, while the press above lists its own button as
  // held.
  QMouseEvent release(QEvent::MouseButtonRelease, inside, global, button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

QMenu* ShownMenu(unsigned menuId) {
  for (QWidget* widget : TopLevels(QStringLiteral("menu-%1").arg(menuId)))
    if (widget->isVisible()) return dynamic_cast<QMenu*>(widget);
  return nullptr;
}

QFileDialog* ShownFolderBrowser() {
  for (QWidget* widget : TopLevels(QStringLiteral("folder-browser")))
    if (widget->isVisible()) return dynamic_cast<QFileDialog*>(widget);
  return nullptr;
}

QPoint CheckBoxOf(QTreeWidget* list, int row) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  // The style works out the box's place from this option, so it has to describe the row as the
  // view draws it; without HasCheckIndicator no room is set aside for a box. The row's rectangle
  // is in viewport coordinates, and so is the result.
  QStyleOptionViewItem option;
  option.initFrom(list->viewport());
  option.rect = list->visualItemRect(item);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text(0);
  option.font = list->font();
  return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
}

RecordedOpens::RecordedOpens() {
  // The lambda keeps this, so the object must stay where it was made until its destructor puts the
  // previous opener back. Answering true tells the caller that the target was opened.
  previous_ = shell::ReplaceOpener([this](const std::string& target) {
    targets.push_back(target);
    return true;
  });
}

RecordedOpens::~RecordedOpens() { shell::ReplaceOpener(previous_); }

User::User(std::vector<Step> steps) : steps_(std::move(steps)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
  // An interval of 0 fires once per pass of the event loop, and not before a loop runs, so a User
  // can be made ahead of the modal call it is to act in.
  timer_.start(0);
}

void User::Act() {
  if (finished()) return timer_.stop();
  if (steps_[next_]()) {
    ++next_;
    // Each step gets the full number of tries, however long the one before it took.
    tries_ = 0;
    return;
  }
  if (++tries_ < kStepTries) return;
  ADD_FAILURE() << "the user could not do step " << next_ + 1;
  // Skipping the remaining steps makes finished() true and stops the timer at the next pass, so
  // after giving up only the failure recorded above tells that a step was missed.
  next_ = steps_.size();
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && dynamic_cast<QDialog*>(widget)) PressKey(widget, Qt::Key_Escape);
}

bool ProcessEventsUntil(const std::function<bool()>& done) {
  // A condition that already holds returns without processing any event.
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(1);
  // With the loop as its context, the pending shot is dropped when the loop is destroyed on an
  // early return.
  QTimer::singleShot(kGiveUpMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
  // Asked once more to tell success from giving up, so done() must stay true once it has been.
  return done();
}

QImage Render(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QRect RectIn(QWidget* top, QWidget* child) {
  return QRect(child->mapTo(top, QPoint(0, 0)), child->size());
}

int DarkPixels(const QImage& image, const QRect& rect) {
  int dark = 0;
  // Clipping keeps pixel() within the image. The bounds are inclusive, and a rectangle wholly
  // outside gives an empty area and a count of 0.
  const QRect area = rect.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 110) ++dark;
  return dark;
}

int InkWidth(const QImage& image, const QRect& rect) {
  int first = -1, last = -1;
  const QRect area = rect.intersected(image.rect());
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (qGray(image.pixel(x, y)) < 110) {
        if (first < 0) first = x;
        last = x;
        // One dark pixel is enough for a column. Gaps between letters count too: dark columns 5
        // and 12 alone give 12 - 5 + 1 = 8.
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

int PixelsNear(const QImage& image, const QRect& rect, QColor colour, int distance) {
  int near = 0;
  const QRect area = rect.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel(image.pixel(x, y));
      // The distance is the sum over the three channels: (240, 20, 10) is 15 + 20 + 10 = 45 away
      // from pure red, so it is outside 40 but inside 60.
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
              std::abs(pixel.blue() - colour.blue()) <=
          distance)
        ++near;
    }
  return near;
}

}  // namespace zyvo::ui::testing
