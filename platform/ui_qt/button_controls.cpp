// Push buttons, the default button, check boxes, radio buttons and group boxes.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "ui/window_styles.h"
#include "ui_qt/control_view.h"
#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {
namespace {

Qt::CheckState CheckStateOf(int check) {
  switch (check) {
    case BST_CHECKED: return Qt::Checked;
    case BST_INDETERMINATE: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
  }
}

QAbstractButton* MakeButton(const ControlState& state, QWidget* parent) {
  switch (state.kind) {
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(parent);
      const std::uint32_t type = state.style() & BS_TYPEMASK;
      box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      return box;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(parent);
      radio->setAutoExclusive(false);  // the dialog checks and unchecks the group's buttons
      return radio;
    }
    default: {
      auto* button = new QPushButton(parent);
      // Enter reaches the dialog, which presses the default button.
      button->setAutoDefault(false);
      button->setDefault(state.kind == ControlKind::DefaultButton);
      return button;
    }
  }
}

// A click goes to the window, which toggles an automatic check box itself;
// the widget then shows the check the window keeps (user_actions.h).
class ButtonView final : public ControlView {
 public:
  ButtonView(const ControlState& state, const ControlSetting& setting)
      : ButtonView(MakeButton(state, setting.dialog), state, setting.input) {}

  void Show(const ControlState& state, ControlAspect what) override {
    const QString text = DisplayText(state.text);
    if (what == ControlAspect::Text && button_->text() != text) button_->setText(text);
    if (what == ControlAspect::Check) ShowCheck(state.check);
    ControlView::Show(state, what);
  }

 private:
  ButtonView(QAbstractButton* button, const ControlState& state, InputTarget input)
      : ControlView(button), button_(button) {
    const int id = state.id();
    QObject::connect(button, &QAbstractButton::clicked, button, [input, id] { input.Click(id); });
  }

  void ShowCheck(int check) {
    if (auto* box = dynamic_cast<QCheckBox*>(button_)) {
      if (box->checkState() != CheckStateOf(check)) box->setCheckState(CheckStateOf(check));
      return;
    }
    // button_ is never null; the analyzer takes the failed cast for a null one.
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
    if (button_->isCheckable() && button_->isChecked() != (check == BST_CHECKED))
      button_->setChecked(check == BST_CHECKED);
  }

  QAbstractButton* button_;
};

class GroupBoxView final : public ControlView {
 public:
  GroupBoxView(const ControlState& state, const ControlSetting& setting)
      : GroupBoxView(new QGroupBox(setting.dialog)) {}

  void Show(const ControlState& state, ControlAspect what) override {
    const QString text = DisplayText(state.text);
    if (what == ControlAspect::Text && box_->title() != text) box_->setTitle(text);
    ControlView::Show(state, what);
  }

 private:
  explicit GroupBoxView(QGroupBox* box) : ControlView(box), box_(box) {
    // The controls inside it are the dialog's, drawn over it.
    box->lower();
  }

  QGroupBox* box_;
};

}  // namespace

std::unique_ptr<ControlView> MakeButtonView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<ButtonView>(state, setting);
}

std::unique_ptr<ControlView> MakeGroupBoxView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<GroupBoxView>(state, setting);
}

}  // namespace zyvo::ui::qt
