// A program that shows the details dialog of the framework's tests
// (tests/support/details_dialog.h) with the back end its environment
// chooses, for the tests on a real X server, where a user clicks on the
// screen. It says on standard output, one line each:
//   at <name> <x> <y>      where a part is on the screen, once it is shown
//                          or moves (check: the first update's check box;
//                          row: the second update's text; link: the link in
//                          the details; details: inside the details; select-all:
//                          the menu's Select All while the menu is up)
//   changed <item> <old state> <new state>   the list's item-changed notifications
//   menu <command>         what a menu returned
//   open <address>         what the dialog asked the shell to open
//   result <answer>        how the dialog ended
#include <dlfcn.h>

#include <QApplication>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <string>

#include "build_paths.h"
#include "details_dialog.h"
#include "ui/backend.h"

namespace {

using namespace zyvo::ui;
using namespace zyvo::ui::testing;

constexpr UINT kProbeDialog = 503;

// Tells each place once, and again when it moves.
class Places {
 public:
  void Tell(const char* name, QWidget* widget, QPoint inside) {
    const QPoint at = widget->mapToGlobal(inside);
    if (told_.count(name) && told_[name] == at) return;
    told_[name] = at;
    std::printf("at %s %d %d\n", name, at.x(), at.y());
    std::fflush(stdout);
  }

 private:
  std::map<std::string, QPoint> told_;
};

QWidget* Named(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == name && widget->isVisible()) return widget;
  return nullptr;
}

QPoint CheckBoxOf(QTreeWidget* list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(list->viewport());
  option.rect = list->visualItemRect(list->topLevelItem(row));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
}

void LookAround(Places& places) {
  if (QWidget* dialog = Named(QStringLiteral("dialog-%1").arg(kProbeDialog))) {
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("control-%1").arg(kUpdates));
    auto* details = dialog->findChild<QTextEdit*>(QStringLiteral("control-%1").arg(kDetails));
    if (list && list->topLevelItemCount() > 1) {
      places.Tell("check", list->viewport(), CheckBoxOf(list, 0));
      places.Tell("row", list->viewport(), list->visualItemRect(list->topLevelItem(1)).center());
    }
    if (details) {
      places.Tell("details", details->viewport(), QPoint(details->viewport()->width() / 2, 6));
      const int link = details->toPlainText().indexOf(QStringLiteral("www."));
      if (link >= 0) {
        QTextCursor cursor(details->document());
        cursor.setPosition(link + 2);
        const QRect at = details->cursorRect(cursor);
        places.Tell("link", details->viewport(), QPoint(at.left() + 2, at.center().y()));
      }
    }
  }
  if (auto* menu = dynamic_cast<QMenu*>(Named(QStringLiteral("menu-%1").arg(kDetailsMenu))))
    if (QAction* selectAll = menu->findChild<QAction*>(QStringLiteral("command-%1").arg(kSelectAll)))
      places.Tell("select-all", menu, menu->actionGeometry(selectAll).center());
}

}  // namespace

int main() {
  void* resources =
      dlopen(zyvo::testing::BuildLibrary("zyvo_test_qt_resources.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!resources) {
    std::printf("no resources: %s\n", dlerror());
    return 1;
  }
  const std::string backend(CurrentBackend().name());
  std::printf("backend %s\n", backend.c_str());
  std::fflush(stdout);
  if (backend != "qt") return 2;  // the application object, and a screen, are the Qt back end's
  const std::vector<Update> updates = {
      {u"Corvel 10.0", u"Service Pack 1", u"Fixes printing.", u"https://updates.example.test/sp1"},
      {u"Brantel 2.1", u"Patch 7", u"Faster start.", u"www.example.test/p7"},
  };
  DetailsDialog dialog(reinterpret_cast<HMODULE>(resources), kProbeDialog, updates);
  zyvo::shell::ReplaceOpener([](const std::string& target) {
    std::printf("open %s\n", target.c_str());
    std::fflush(stdout);
    return true;
  });
  Places places;
  std::size_t changes = 0, menus = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (; changes < dialog.listChanges.size(); ++changes) {
      const Notification& change = dialog.listChanges[changes];
      std::printf("changed %d %u %u\n", change.item, change.oldState, change.newState);
    }
    for (; menus < dialog.menuChoices.size(); ++menus) std::printf("menu %u\n", dialog.menuChoices[menus]);
    std::fflush(stdout);
    LookAround(places);
  });
  watch.start(50);
  const int result = dialog.Run();
  std::printf("result %d\n", result);
  return 0;
}
