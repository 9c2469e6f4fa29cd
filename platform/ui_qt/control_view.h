// The widget of one control of a dialog and how it shows the control's
// state (ui/control_state.h). The framework's state is the truth: a view
// only shows it, and reports the user's input to the window's InputTarget.
//
// Widgets are children of the dialog's widget, which owns them; a view lives
// no longer than its dialog's widget. Widgets are named "control-<id>" (a
// control without an identifier has no name), for tests and tools that look
// for them.
#pragma once

#include <QWidget>
#include <memory>

#include "ui/backend.h"
#include "ui/control_state.h"
#include "ui_qt/dialog_units.h"
#include "ui_qt/user_actions.h"

namespace zyvo::ui::qt {

class ControlView {
 public:
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  QWidget* widget() const { return widget_; }

  // Shows one aspect of state. Showing what is shown already changes nothing
  // (an edit keeps its cursor, an animation goes on where it is).
  virtual void Show(const ControlState& state, ControlAspect what);
  // Shows every aspect.
  void ShowAll(const ControlState& state);

 protected:
  explicit ControlView(QWidget* widget) : widget_(widget) {}

 private:
  QWidget* widget_;
};

// What a control's widget is made with.
struct ControlSetting {
  QWidget* dialog;  // the parent
  const DialogUnits& units;
  InputTarget input;
  HMODULE resources;  // where its icon or bitmap is found; may be null
};

// The view of state's kind, placed at its template rectangle and showing state.
std::unique_ptr<ControlView> MakeControlView(const ControlState& state, const ControlSetting& setting);

// The makers of each kind's view (the widget is placed by MakeControlView).
std::unique_ptr<ControlView> MakeStaticView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakeEditView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakeButtonView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakeGroupBoxView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakeProgressView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakeAnimationView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakePictureView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakeListView(const ControlState& state, const ControlSetting& setting);
std::unique_ptr<ControlView> MakeRichEditView(const ControlState& state, const ControlSetting& setting);

}  // namespace zyvo::ui::qt
