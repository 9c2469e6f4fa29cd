/*
 * Reads a list's state without changing it: check-box style and next selected item.
 */
#include "ui/list_view.h"

#include "ui/window_styles.h"

namespace zyvo::ui {

bool ListViewState::checkBoxes() const { return (extendedStyle & LVS_EX_CHECKBOXES) != 0; }

// To go on after a hit, pass its index plus one.
int ListViewState::NextSelected(int start) const {
  for (int item = start < 0 ? 0 : start; valid(item); ++item)
    if (items[static_cast<std::size_t>(item)].selected) return item;
  return -1;
}

}  // namespace zyvo::ui
