#include "ui_qt/menu_view.h"

#include <QCursor>
#include <QMenu>

#include "ui_qt/qt_text.h"
#include "ui_qt/screen_colormap.h"

namespace zyvo::ui::qt {
namespace {

// The items of popup into menu. An item's text may hold its shortcut after a
// tab ("&Copy\tCtrl+C"), which Qt draws at the right as the platform does.
void AddItems(QMenu& menu, const resources::MenuItem& popup) {
  for (std::uint32_t i = 0; i < popup.itemCount; ++i) {
    const resources::MenuItem& item = popup.items[i];
    const QString text = ToQString(item.text ? item.text : u"");
    if (item.flags & resources::kMenuSeparator) {
      menu.addSeparator();
    } else if (item.flags & resources::kMenuPopup) {
      QMenu* inner = menu.addMenu(text);
      inner->setEnabled(!(item.flags & resources::kMenuGrayed));
      AddItems(*inner, item);
    } else {
      QAction* action = menu.addAction(text);
      action->setObjectName(QStringLiteral("command-%1").arg(item.id));
      action->setData(item.id);
      action->setEnabled(!(item.flags & resources::kMenuGrayed));
      if (item.flags & resources::kMenuChecked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
  }
}

}  // namespace

UINT RunPopupMenu(const MenuRequest& request) {
  QMenu menu;
  menu.setObjectName(QStringLiteral("menu-%1").arg(request.menuId));
  UseScreenColormap(&menu);
  AddItems(menu, request.popup);
  // exec moves the menu as far as it must to fit on the cursor's screen.
  const QAction* chosen = menu.exec(QCursor::pos());
  return chosen ? chosen->data().toUInt() : 0;
}

}  // namespace zyvo::ui::qt
