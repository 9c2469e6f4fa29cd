// What the Qt back end's tests share: the offscreen display and throw-away
// profile of the whole test program, the widgets of the framework's windows
// found by name, a user who acts on them while a modal loop runs, and
// pixel counts of rendered widgets.
//
// The back end names its widgets: "dialog-<template id>" for a dialog,
// "control-<id>" for its controls, "answer-<ID>" for a box's buttons.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "shell/shell_open.h"

namespace zyvo::ui::testing {

// Every top-level widget with that name (hidden ones too).
std::vector<QWidget*> TopLevels(const QString& name);
// The one top-level dialog of a template that is shown, or null.
QDialog* ShownDialog(unsigned templateId);
// A control's widget in dialog, or null.
QWidget* ControlWidget(QWidget* dialog, int id);
template <class W>
W* Control(QWidget* dialog, int id) {
  return dynamic_cast<W*>(ControlWidget(dialog, id));
}
// The box that is up, or null.
QMessageBox* ShownMessageBox();
QAbstractButton* BoxButton(QMessageBox* box, int answer);
// The pop-up menu that is up ("menu-<id>"), or null.
QMenu* ShownMenu(unsigned menuId);
// The folder browser that is up, or null.
QFileDialog* ShownFolderBrowser();
// Where a list's row has its check box, in the coordinates of its viewport.
QPoint CheckBoxOf(QTreeWidget* list, int row);

// Input as the user gives it: key presses with their text, a left click.
void TypeKeys(QWidget* widget, const QString& text);
void PressKey(QWidget* widget, int key);
void ClickWithMouse(QWidget* widget);
// A press and release of button at point of widget.
void ClickAt(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton);

// While it lives, what the shell is asked to open is kept instead of opened.
class RecordedOpens {
 public:
  std::vector<std::string> targets;
  RecordedOpens();
  ~RecordedOpens();

 private:
  shell::Opener previous_;
};

// A user who acts while the event loop runs: one step per pass of the loop,
// so that what a step did has reached the dialog before the next one. A
// step answers false to be tried again at the next pass (a box that is not
// up yet). A step that cannot be done after many passes fails the test, and
// the user presses Escape in every shown dialog so that no loop waits on.
class User {
 public:
  using Step = std::function<bool()>;
  explicit User(std::vector<Step> steps);
  bool finished() const { return next_ == steps_.size(); }

 private:
  void Act();
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int tries_ = 0;
  QTimer timer_;
};

// Runs Qt's event loop until done(), or gives up after a long while.
bool ProcessEventsUntil(const std::function<bool()>& done);

// What a widget shows, rendered at once.
QImage Render(QWidget* widget);
// The rectangle of a child widget within a rendering of top.
QRect RectIn(QWidget* top, QWidget* child);
// Pixels in rect that are much darker than the background: drawn text.
int DarkPixels(const QImage& image, const QRect& rect);
// The width of the columns of rect that hold dark pixels, from the first to the last.
int InkWidth(const QImage& image, const QRect& rect);
// Pixels of rect within a distance of colour.
int PixelsNear(const QImage& image, const QRect& rect, QColor colour, int distance = 40);

}  // namespace zyvo::ui::testing
