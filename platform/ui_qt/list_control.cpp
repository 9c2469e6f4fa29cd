// List views.
#include <QTreeWidget>

#include "ui_qt/control_view.h"

namespace zyvo::ui::qt {
namespace {

// The framework gives a list view no items yet: it shows as an empty list.
class ListView final : public ControlView {
 public:
  ListView(const ControlState& state, const ControlSetting& setting) : ControlView(MakeList(setting.dialog)) {}

 private:
  static QTreeWidget* MakeList(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderHidden(true);
    return list;
  }
};

}  // namespace

std::unique_ptr<ControlView> MakeListView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<ListView>(state, setting);
}

}  // namespace zyvo::ui::qt
