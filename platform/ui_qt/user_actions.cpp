/*
 * Queues what the user did as UserAction values and later carries them out on the dialog windows.
 * InputTarget's methods fill in an action for their window and post it to the shared UserActions
 * queue. DeliverOne takes actions from the front, and Deliver turns each kind into the matching
 * DialogWindow call. Actions hold their window weakly, so waiting input does not keep a closed
 * dialog alive.
 */
#include "ui_qt/user_actions.h"

#include "ui_qt/dialog_view.h"

namespace zyvo::ui::qt {
namespace {

// A new Kind needs a case here: without one its action would do nothing, although DeliverOne would
// still return true.
void Deliver(DialogWindow& window, const UserAction& action) {
  switch (action.kind) {
    case UserAction::Kind::Type: window.Type(action.control, action.text); break;
    case UserAction::Kind::Click: window.Click(action.control); break;
    case UserAction::Kind::Escape: window.PressEscape(); break;
    case UserAction::Kind::Enter: window.PressEnter(); break;
    case UserAction::Kind::CloseBox: window.PressCloseBox(); break;
    case UserAction::Kind::ToggleCheck: window.ToggleListCheck(action.control, action.item); break;
    case UserAction::Kind::SelectItems: window.SelectListItems(action.control, action.items); break;
    case UserAction::Kind::RightClick: window.RightClick(action.control); break;
    case UserAction::Kind::ClickLink: window.ClickLink(action.control, action.item); break;
    case UserAction::Kind::SelectText: window.SelectText(action.control, action.range); break;
    case UserAction::Kind::Resize: window.Resize(action.size); break;
  }
}

}  // namespace

bool UserActions::DeliverOne() {
  // Actions for dead or destroyed windows are dropped without counting as a delivery. With two
  // such actions ahead of a live one, a single call removes all three and returns true.
  while (!pending_.empty()) {
    const UserAction action = std::move(pending_.front());
    // The action leaves the queue before its handler runs, so a handler that comes back into
    // DeliverOne does not get the same action again.
    pending_.pop_front();
    // The lock keeps the window object alive until the view below has been updated, even if the
    // handler closes the dialog.
    const std::shared_ptr<DialogWindow> window = action.window.lock();
    if (!window || window->destroyed()) continue;
    Deliver(*window, action);
    // These four kinds concern the whole window and carry control 0, so there is no control to
    // show again.
    const bool toControl = action.kind != UserAction::Kind::Escape && action.kind != UserAction::Kind::Enter &&
                           action.kind != UserAction::Kind::CloseBox && action.kind != UserAction::Kind::Resize;
    // The view is looked up after the delivery, since the handler may have changed whether the
    // window has one.
    if (DialogView* view = DialogView::Of(*window); view && toControl) view->ShowControl(action.control);
    return true;
  }
  return false;
}

UserAction InputTarget::Action(UserAction::Kind kind, int control) const {
  UserAction action;
  action.window = window_;
  action.kind = kind;
  action.control = control;
  return action;
}

void InputTarget::Type(int control, std::u16string text) const {
  UserAction action = Action(UserAction::Kind::Type, control);
  action.text = std::move(text);
  actions_->Post(std::move(action));
}

void InputTarget::Click(int control) const { actions_->Post(Action(UserAction::Kind::Click, control)); }

// Meant for kinds that name no control, as the control is set to 0.
void InputTarget::Post(UserAction::Kind kind) const { actions_->Post(Action(kind, 0)); }

void InputTarget::ToggleCheck(int control, int item) const {
  UserAction action = Action(UserAction::Kind::ToggleCheck, control);
  action.item = item;
  actions_->Post(std::move(action));
}

void InputTarget::SelectItems(int control, std::vector<int> items) const {
  UserAction action = Action(UserAction::Kind::SelectItems, control);
  action.items = std::move(items);
  actions_->Post(std::move(action));
}

void InputTarget::RightClick(int control) const { actions_->Post(Action(UserAction::Kind::RightClick, control)); }

void InputTarget::ClickLink(int control, int link) const {
  UserAction action = Action(UserAction::Kind::ClickLink, control);
  action.item = link;
  actions_->Post(std::move(action));
}

void InputTarget::SelectText(int control, TextRange range) const {
  UserAction action = Action(UserAction::Kind::SelectText, control);
  action.range = range;
  actions_->Post(std::move(action));
}

void InputTarget::Resize(DialogSize size) const {
  UserAction action = Action(UserAction::Kind::Resize, 0);
  action.size = size;
  actions_->Post(std::move(action));
}

}  // namespace zyvo::ui::qt
