// The user's input to the dialogs, as the widgets report it. Widgets only
// post actions here; they are delivered to the windows' input functions
// (ui/dialog_window.h) by the modal loop and by DispatchOnePending, one at a
// time and never from inside Qt's own event handling, so that the dialogs'
// handlers run where the framework expects them to.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialog_window.h"

namespace zyvo::ui::qt {

struct UserAction {
  enum class Kind { Type, Click, Escape, Enter, CloseBox, ToggleCheck, SelectItems, RightClick, ClickLink, SelectText,
                    Resize };
  std::weak_ptr<DialogWindow> window;
  Kind kind = Kind::Click;
  int control = 0;      // the control's actions
  std::u16string text;  // Type: the edit's whole new text
  int item = 0;         // ToggleCheck: the list item; ClickLink: the link
  std::vector<int> items;  // SelectItems: the items now selected
  TextRange range;         // SelectText
  DialogSize size;         // Resize
};

class UserActions {
 public:
  void Post(UserAction action) { pending_.push_back(std::move(action)); }
  bool empty() const { return pending_.empty(); }

  // Delivers the oldest action whose window still lives, then makes the
  // control it went to show the framework's state again (the widget may show
  // input that was refused or that the handlers changed). False when no
  // action was left to deliver.
  bool DeliverOne();

 private:
  std::deque<UserAction> pending_;
};

// Posts the actions of one window.
class InputTarget {
 public:
  InputTarget(UserActions& actions, DialogWindow& window)
      : actions_(&actions), window_(window.weak_from_this()) {}

  void Type(int control, std::u16string text) const;
  void Click(int control) const;
  void Post(UserAction::Kind kind) const;
  void ToggleCheck(int control, int item) const;
  void SelectItems(int control, std::vector<int> items) const;
  void RightClick(int control) const;
  void ClickLink(int control, int link) const;
  void SelectText(int control, TextRange range) const;
  void Resize(DialogSize size) const;

 private:
  UserAction Action(UserAction::Kind kind, int control) const;

  UserActions* actions_;
  std::weak_ptr<DialogWindow> window_;
};

}  // namespace zyvo::ui::qt
