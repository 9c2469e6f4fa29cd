// The user's input to list views, and the one way an item's state changes.
#include <algorithm>

#include "ui/backend.h"
#include "ui/dialog.h"
#include "ui/window_styles.h"

namespace zyvo::ui {

void DialogWindow::Notify(const Notification& notification) {
  if (handler_ && !destroyed_) handler_->OnNotify(notification);
}

// Changes the item, tells the back end unless the change came from the user, then tells the
// handler. False means that the item does not exist or the window is destroyed, perhaps by the
// handler itself.
bool DialogWindow::SetListItemState(ControlState& list, int item, int stateImage, bool selected, bool fromUser) {
  if (destroyed_ || !list.list.valid(item)) return false;
  ListItem& changed = list.list.items[static_cast<std::size_t>(item)];
  const UINT before = changed.state();
  changed.stateImage = stateImage;
  changed.selected = selected;
  const UINT after = changed.state();
  // An unchanged state sends nothing. Checking a selected item goes from 0x1002 to 0x2002 and is
  // sent.
  if (before == after) return true;
  if (!fromUser) CurrentBackend().ControlChanged(*this, list.id(), ControlAspect::List);
  Notification notification{list.id(), LVN_ITEMCHANGED};
  notification.item = item;
  notification.oldState = before;
  notification.newState = after;
  Notify(notification);
  return !destroyed_;
}

InputResult DialogWindow::ListRefusal(const ControlState* list, const std::vector<int>& items) const {
  // Comes first: list is dereferenced only after Refusal has let it through.
  if (InputResult refused = Refusal(list); refused != InputResult::Delivered) return refused;
  if (list->kind != ControlKind::ListView) return InputResult::NotAList;
  for (int item : items)
    if (!list->list.valid(item)) return InputResult::NoSuchItem;
  return InputResult::Delivered;
}

InputResult DialogWindow::ToggleListCheck(int id, int item) {
  // Holds a reference for the whole call, so that the window outlives a handler that lets go of
  // it.
  auto keep = shared_from_this();
  ControlState* list = mutableControl(id);
  if (InputResult refused = ListRefusal(list, {item}); refused != InputResult::Delivered) return refused;
  if (!list->list.checkBoxes()) return InputResult::NoCheckBoxes;
  const ListItem& toggled = list->list.items[static_cast<std::size_t>(item)];
  const int image = toggled.stateImage == kCheckedImage ? kUncheckedImage : kCheckedImage;
  // The selection is passed on as it is, so the notification differs only in the image bits.
  SetListItemState(*list, item, image, toggled.selected, true);
  return InputResult::Delivered;
}

InputResult DialogWindow::SelectListItems(int id, const std::vector<int>& items) {
  auto keep = shared_from_this();
  ControlState* list = mutableControl(id);
  if (InputResult refused = ListRefusal(list, items); refused != InputResult::Delivered) return refused;
  std::vector<int> chosen = items;
  // A single-selection list keeps the last item asked for: {2, 5} becomes {5}.
  if ((list->style() & LVS_SINGLESEL) && chosen.size() > 1) chosen = {chosen.back()};
  const auto isChosen = [&](int item) { return std::find(chosen.begin(), chosen.end(), item) != chosen.end(); };
  // The handlers may change the list meanwhile: each item is looked at afresh.
  for (int item = 0; list->list.valid(item); ++item) {
    const ListItem& now = list->list.items[static_cast<std::size_t>(item)];
    // Items that stay selected are skipped and send nothing. The item was just found valid, so
    // false here means the window is destroyed.
    if (now.selected && !isChosen(item) && !SetListItemState(*list, item, now.stateImage, false, true))
      return InputResult::Delivered;
  }
  for (int item : chosen) {
    // A handler may have removed items since ListRefusal checked them.
    if (!list->list.valid(item)) continue;
    const ListItem& now = list->list.items[static_cast<std::size_t>(item)];
    // A repeated item is normally selected by its second turn and skipped.
    if (!now.selected && !SetListItemState(*list, item, now.stateImage, true, true)) break;
  }
  return InputResult::Delivered;
}

}  // namespace zyvo::ui
