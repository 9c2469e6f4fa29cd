// List views in list mode: one column of items, each with its check box
// while the list has check boxes.
#include <QHeaderView>
#include <QTreeWidget>

#include "ui/window_styles.h"
#include "ui_qt/control_view.h"
#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {
namespace {

// What the user does to the items goes to the window: a click on a check box
// toggles it there, a selection becomes the window's. What the framework
// sets is shown without being reported back.
class ListView final : public ControlView {
 public:
  ListView(const ControlState& state, const ControlSetting& setting)
      : ListView(new QTreeWidget(setting.dialog), state, setting.input) {}
  // The widget outlives the view by a moment (its dialog deletes it).
  ~ListView() override {
    QObject::disconnect(checks_);
    QObject::disconnect(selections_);
  }

  void Show(const ControlState& state, ControlAspect what) override {
    if (what == ControlAspect::List) ShowList(state.list);
    ControlView::Show(state, what);
  }

 private:
  ListView(QTreeWidget* list, const ControlState& state, InputTarget input) : ControlView(list), list_(list) {
    list->setRootIsDecorated(false);
    list->setHeaderHidden(true);
    list->setColumnCount(1);
    list->setUniformRowHeights(true);
    list->setSelectionMode((state.style() & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                           : QAbstractItemView::ExtendedSelection);
    // An item's text is shown whole: the column grows past its width as
    // needed, and the list scrolls sideways.
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    const int id = state.id();
    checks_ = QObject::connect(list, &QTreeWidget::itemChanged, list, [this, input, id](QTreeWidgetItem* item) {
      if (showing_) return;
      const int index = list_->indexOfTopLevelItem(item);
      if (index >= 0 && index < static_cast<int>(checked_.size()) &&
          (item->checkState(0) == Qt::Checked) != checked_[static_cast<std::size_t>(index)])
        input.ToggleCheck(id, index);
    });
    selections_ = QObject::connect(list, &QTreeWidget::itemSelectionChanged, list, [this, input, id] {
      if (showing_) return;
      std::vector<int> selected;
      for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected()) selected.push_back(i);
      input.SelectItems(id, std::move(selected));
    });
  }

  void ShowList(const ListViewState& list) {
    showing_ = true;
    if (!SameTexts(list)) {
      list_->clear();
      for (const ListItem& item : list.items) list_->addTopLevelItem(new QTreeWidgetItem({ToQString(item.text)}));
    }
    checked_.clear();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      const ListItem& item = list.items[i];
      QTreeWidgetItem* shown = list_->topLevelItem(static_cast<int>(i));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (item.stateImage != kNoStateImage) flags |= Qt::ItemIsUserCheckable;
      if (shown->flags() != flags) shown->setFlags(flags);
      if (item.stateImage != kNoStateImage) {
        const Qt::CheckState check = item.stateImage == kCheckedImage ? Qt::Checked : Qt::Unchecked;
        if (shown->data(0, Qt::CheckStateRole).isNull() || shown->checkState(0) != check)
          shown->setCheckState(0, check);
      } else if (!shown->data(0, Qt::CheckStateRole).isNull()) {
        shown->setData(0, Qt::CheckStateRole, QVariant());
      }
      if (shown->isSelected() != item.selected) shown->setSelected(item.selected);
      checked_.push_back(item.stateImage == kCheckedImage);
    }
    list_->header()->setMinimumSectionSize(list.column ? list.column->width : 0);
    showing_ = false;
  }

  bool SameTexts(const ListViewState& list) const {
    if (list_->topLevelItemCount() != static_cast<int>(list.items.size())) return false;
    for (std::size_t i = 0; i < list.items.size(); ++i)
      if (list_->topLevelItem(static_cast<int>(i))->text(0) != ToQString(list.items[i].text)) return false;
    return true;
  }

  QTreeWidget* list_;
  std::vector<bool> checked_;  // the check marks shown, as the window keeps them
  bool showing_ = false;
  QMetaObject::Connection checks_;
  QMetaObject::Connection selections_;
};

}  // namespace

std::unique_ptr<ControlView> MakeListView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<ListView>(state, setting);
}

}  // namespace zyvo::ui::qt
