#include "ui_qt/user_actions.h"

#include "ui_qt/dialog_view.h"

namespace zyvo::ui::qt {
namespace {

void Deliver(DialogWindow& window, const UserAction& action) {
  switch (action.kind) {
    case UserAction::Kind::Type: window.Type(action.control, action.text); break;
    case UserAction::Kind::Click: window.Click(action.control); break;
    case UserAction::Kind::Escape: window.PressEscape(); break;
    case UserAction::Kind::Enter: window.PressEnter(); break;
    case UserAction::Kind::CloseBox: window.PressCloseBox(); break;
  }
}

}  // namespace

bool UserActions::DeliverOne() {
  while (!pending_.empty()) {
    const UserAction action = std::move(pending_.front());
    pending_.pop_front();
    const std::shared_ptr<DialogWindow> window = action.window.lock();
    if (!window || window->destroyed()) continue;
    Deliver(*window, action);
    const bool toControl = action.kind == UserAction::Kind::Type || action.kind == UserAction::Kind::Click;
    if (DialogView* view = DialogView::Of(*window); view && toControl) view->ShowControl(action.control);
    return true;
  }
  return false;
}

void InputTarget::Type(int control, std::u16string text) const {
  actions_->Post(UserAction{window_, UserAction::Kind::Type, control, std::move(text)});
}

void InputTarget::Click(int control) const { actions_->Post(UserAction{window_, UserAction::Kind::Click, control, {}}); }

void InputTarget::Post(UserAction::Kind kind) const { actions_->Post(UserAction{window_, kind, 0, {}}); }

}  // namespace zyvo::ui::qt
