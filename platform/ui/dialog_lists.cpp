// The list view functions of a dialog.
#include <algorithm>

#include "ui/dialog.h"
#include "ui/window_styles.h"

namespace zyvo::ui {

bool Dialog::SetListExtendedStyle(int id, std::uint32_t mask, std::uint32_t style) {
  ControlState* state = Control(id, ControlKind::ListView);
  if (!state) return false;
  ListViewState& list = state->list;
  // Only the bits in mask are taken from style, the rest keep their value: 0x21 with mask 0x4 and
  // style 0x24 becomes 0x25. A mask of 0 changes nothing.
  const std::uint32_t extended = (list.extendedStyle & ~mask) | (style & mask);
  if (extended == list.extendedStyle) return true;
  const bool hadBoxes = list.checkBoxes();
  list.extendedStyle = extended;
  // Images are reset only when check boxes appear or go away. Other style changes must leave them
  // alone, or the user's checks would be lost.
  if (list.checkBoxes() != hadBoxes)
    for (ListItem& item : list.items) item.stateImage = list.checkBoxes() ? kUncheckedImage : kNoStateImage;
  Changed(id, ControlAspect::List);
  return true;
}

std::uint32_t Dialog::ListExtendedStyle(int id) const {
  const ControlState* state = Control(id, ControlKind::ListView);
  return state ? state->list.extendedStyle : 0;
}

// The back end measures, since the width depends on how it draws the control. The result is 0 when
// the control is no list view.
int Dialog::ListTextWidth(int id, std::u16string_view text) const {
  if (!Control(id, ControlKind::ListView)) return 0;
  return CurrentBackend().TextWidth(*window_, id, text);
}

bool Dialog::SetListColumn(int id, std::u16string_view title, int width) {
  ControlState* state = Control(id, ControlKind::ListView);
  if (!state) return false;
  // There is a single column, so a second call replaces the first one's title and width.
  state->list.column = ListColumn{std::u16string(title), width};
  Changed(id, ControlAspect::List);
  return true;
}

int Dialog::InsertListItem(int id, int index, std::u16string_view text, std::intptr_t data) {
  ControlState* state = Control(id, ControlKind::ListView);
  if (!state || index < 0) return -1;
  std::vector<ListItem>& items = state->list.items;
  // An index past the end appends: 9 in a list of three items becomes 3, and 3 is returned.
  // Callers should go on with the returned index, not the one they passed. The negative ones were
  // refused above, before the cast could turn them into huge values.
  const std::size_t at = std::min(static_cast<std::size_t>(index), items.size());
  ListItem item{std::u16string(text), data, state->list.checkBoxes() ? kUncheckedImage : kNoStateImage, false};
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  Changed(id, ControlAspect::List);
  return static_cast<int>(at);
}

bool Dialog::DeleteAllListItems(int id) {
  ControlState* state = Control(id, ControlKind::ListView);
  if (!state) return false;
  if (!state->list.items.empty()) {
    state->list.items.clear();
    Changed(id, ControlAspect::List);
  }
  return true;
}

int Dialog::ListItemCount(int id) const {
  const ControlState* state = Control(id, ControlKind::ListView);
  return state ? static_cast<int>(state->list.items.size()) : 0;
}

namespace {

// Takes a null state, so the result of Control can be passed straight in. The pointer goes into
// the items vector and must not be used after items are inserted or cleared.
const ListItem* Item(const ControlState* state, int item) {
  return state && state->list.valid(item) ? &state->list.items[static_cast<std::size_t>(item)] : nullptr;
}

}  // namespace

std::u16string Dialog::ListItemText(int id, int item) const {
  const ListItem* found = Item(Control(id, ControlKind::ListView), item);
  return found ? found->text : std::u16string();
}

// The 0 for a missing item cannot be told from a stored 0; ListItemCount gives the valid range.
std::intptr_t Dialog::ListItemData(int id, int item) const {
  const ListItem* found = Item(Control(id, ControlKind::ListView), item);
  return found ? found->data : 0;
}

int Dialog::ListItemStateImage(int id, int item) const {
  const ListItem* found = Item(Control(id, ControlKind::ListView), item);
  return found ? found->stateImage : kNoStateImage;
}

bool Dialog::SetListItemCheck(int id, int item, bool checked) {
  ControlState* state = Control(id, ControlKind::ListView);
  const ListItem* found = Item(state, item);
  if (!found || !state->list.checkBoxes()) return false;
  // The present selection is passed along so that only the check changes. The last argument says
  // that this is not the user's input, so the back end is told as well.
  window_->SetListItemState(*state, item, checked ? kCheckedImage : kUncheckedImage, found->selected, false);
  return true;
}

bool Dialog::SelectListItem(int id, int item, bool selected) {
  ControlState* state = Control(id, ControlKind::ListView);
  // Checked before anything is deselected, so a bad index leaves the selection as it was.
  if (!Item(state, item)) return false;
  // Changing an item notifies the dialog, whose handler may destroy the window. This reference
  // keeps the window and its control states alive until the function is done.
  std::shared_ptr<DialogWindow> window = window_;
  // The old selection is cleared before the new one is set: with item 0 selected and 2 asked for,
  // the dialog hears of 0 first. The bound is tested afresh on each round, since a handler may
  // shorten the list.
  if (selected && (state->style() & LVS_SINGLESEL))
    for (int other = 0; state->list.valid(other); ++other) {
      const ListItem& now = state->list.items[static_cast<std::size_t>(other)];
      if (other != item && now.selected && !window->SetListItemState(*state, other, now.stateImage, false, false))
        return false;
    }
  // Looked up again because the handlers called in the loop may have removed the item.
  const ListItem* now = Item(state, item);
  return now && window->SetListItemState(*state, item, now->stateImage, selected, false);
}

int Dialog::NextSelectedListItem(int id, int start) const {
  const ControlState* state = Control(id, ControlKind::ListView);
  return state ? state->list.NextSelected(start) : -1;
}

}  // namespace zyvo::ui
