/*
 * Finds a pop-up in the module's menu resource, lets the current back end show it, and accepts the
 * answer only if MenuHasCommand finds it among the items that can be chosen.
 */
#include "ui/menu.h"

#include "resources/resources.h"
#include "ui/backend.h"

namespace zyvo::ui {

UINT ShowPopupMenu(HWND owner, HMODULE module, UINT menuId, int position) {
  const resources::MenuTemplate* menu = resources::FindMenu(module, menuId);
  if (!menu || position < 0 || static_cast<std::uint32_t>(position) >= menu->itemCount) return 0;
  const resources::MenuItem& popup = menu->items[position];
  if (!(popup.flags & resources::kMenuPopup)) return 0;
  DialogWindow* window = WindowFromHandle(owner);
  if (window && window->destroyed()) window = nullptr;
  const UINT command = CurrentBackend().ShowPopupMenu(MenuRequest{window, menuId, popup});
  return MenuHasCommand(popup, command) ? command : 0;
}

bool MenuHasCommand(const resources::MenuItem& popup, UINT command) {
  // 0 stands for a dismissed menu, so an item with id 0 can never be the answer.
  if (command == 0) return false;
  for (std::uint32_t i = 0; i < popup.itemCount; ++i) {
    const resources::MenuItem& item = popup.items[i];
    // A nested pop-up has its items searched; its own id is not compared.
    if (item.flags & resources::kMenuPopup) {
      if (MenuHasCommand(item, command)) return true;
    } else if (item.id == command && !(item.flags & (resources::kMenuGrayed | resources::kMenuSeparator))) {
      return true;
    }
  }
  return false;
}

}  // namespace zyvo::ui
