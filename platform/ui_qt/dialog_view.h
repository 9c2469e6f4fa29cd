// The widgets of one dialog window: a QDialog made from the window's
// template (its font, its size in dialog units, its controls), which shows
// the window's state when the back end says it changed and reports the
// user's input to the window (through user_actions.h).
//
// Made and used on the Qt thread only. The dialog's widget is named
// "dialog-<template id>".
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "ui/backend.h"
#include "ui/dialog_window.h"
#include "ui_qt/control_view.h"
#include "ui_qt/dialog_units.h"
#include "ui_qt/user_actions.h"

namespace zyvo::ui::qt {

// Escape, Enter and the close box go to the window; the widget never closes,
// accepts or rejects itself. A new size is handed to resized.
class DialogWidget final : public QDialog {
 public:
  DialogWidget(InputTarget input, bool hasCloseBox) : input_(input), hasCloseBox_(hasCloseBox) {}
  std::function<void(QSize)> resized;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  InputTarget input_;
  bool hasCloseBox_;
};

class DialogView final : public WindowView {
 public:
  DialogView(DialogWindow& window, UserActions& actions);
  ~DialogView() override;

  // The view the back end attached to window, or null.
  static DialogView* Of(const DialogWindow& window);

  DialogWidget* widget() const { return widget_; }

  void ShowWindow(WindowAspect what);
  void ShowControl(int id, ControlAspect what);
  // Every aspect of the control, where the widget differs from the state.
  void ShowControl(int id);
  void Repaint(int id);
  // The width in pixels of text in the control's font.
  int TextWidth(int id, std::u16string_view text);

 private:
  ControlView* Control(int id, const ControlState** state);
  Qt::WindowFlags Flags() const;
  // Its window stays above its owner's without being its child widget, so
  // that each window's widgets go with their own window.
  void KeepAboveOwner();
  // Centred over the owner (the screen without one), or at the template's
  // position relative to it.
  void Place();
  // Moves and sizes the controls by the window's resize rules for a dialog
  // of size pixels, and tells the window its new size once it is shown.
  void Resized(QSize size);
  void ShowResizing();
  void ShowIcons();

  DialogWindow& window_;
  QFont font_;  // the template's; its controls take it too
  DialogUnits units_;
  DialogWidget* widget_;  // owned; deleted with the view
  std::vector<std::unique_ptr<ControlView>> controls_;  // as window_.controls()
  InputTarget input_;
  QSize initialSize_;
  bool shownOnce_ = false;
};

}  // namespace zyvo::ui::qt
