// The state of a list view as the dialog framework keeps it: its items (a
// text and the dialog's own data each), their check boxes and selection, and
// its one column. The framework shows lists in list mode: the items one under
// another in a single column.
//
// Check boxes are state images, as the platform's list views draw them:
// image 0 is none, 1 an empty box, 2 a checked one. While the list has the
// LVS_EX_CHECKBOXES extended style every item has image 1 or 2; without it
// none has an image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::ui {

// Item state bits of item-changed notifications.
inline constexpr UINT LVIS_SELECTED = 0x0002u;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000u;
inline constexpr UINT INDEXTOSTATEIMAGEMASK(int image) { return static_cast<UINT>(image) << 12; }
inline constexpr int STATEIMAGEMASKTOINDEX(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }

inline constexpr int kNoStateImage = 0;
inline constexpr int kUncheckedImage = 1;
inline constexpr int kCheckedImage = 2;

struct ListItem {
  std::u16string text;
  std::intptr_t data = 0;  // the dialog's, never read by the framework
  int stateImage = kNoStateImage;
  bool selected = false;

  // The bits of an item-changed notification (LVIS_*).
  UINT state() const { return INDEXTOSTATEIMAGEMASK(stateImage) | (selected ? LVIS_SELECTED : 0u); }
};

struct ListColumn {
  std::u16string title;
  int width = 0;  // pixels
};

struct ZYVO_INTERNAL ListViewState {
  std::vector<ListItem> items;
  std::uint32_t extendedStyle = 0;  // LVS_EX_*
  std::optional<ListColumn> column;

  bool checkBoxes() const;
  bool valid(int item) const { return item >= 0 && static_cast<std::size_t>(item) < items.size(); }
  // The first selected item at or after start, or -1.
  int NextSelected(int start = 0) const;
};

}  // namespace zyvo::ui
