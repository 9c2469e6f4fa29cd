// Pop-up menus from the resources (resources/resources.h), shown at the
// mouse cursor: the call waits for the user's choice and returns it. The
// menu sends no notifications; the chosen command is the answer.
#pragma once

#include "resources/resource_tables.h"
#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::ui {

class DialogWindow;

struct MenuRequest {
  DialogWindow* owner;  // a live window, or null
  UINT menuId;          // the menu resource, for records
  const resources::MenuItem& popup;  // the pop-up shown: its items are the menu
};

// Shows the pop-up at position (from 0) of menu menuId of module at the
// cursor, moved as far as it needs to fit on the cursor's screen, over owner
// (a live dialog, or null), and returns the command of the item the user
// chose: 0 when the menu was dismissed, or when module has no such menu or
// pop-up. Grayed items and separators cannot be chosen. Without a display,
// and without a script's choice, the menu is dismissed.
ZYVO_INTERNAL UINT ShowPopupMenu(HWND owner, HMODULE module, UINT menuId, int position);

// Whether command is an item of popup (or of a pop-up in it) that can be chosen.
ZYVO_INTERNAL bool MenuHasCommand(const resources::MenuItem& popup, UINT command);

}  // namespace zyvo::ui
