// Pop-up menus of the resources as QMenus, shown at the cursor. The menu is
// named "menu-<menu id>" and each item's action "command-<id>", for tests
// and tools that look for them.
#pragma once

#include "ui/backend.h"

namespace zyvo::ui::qt {

// Waits for the user's choice: the chosen command, 0 when dismissed.
UINT RunPopupMenu(const MenuRequest& request);

}  // namespace zyvo::ui::qt
