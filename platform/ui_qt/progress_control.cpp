// Progress bars.
#include <QProgressBar>
#include <algorithm>

#include "ui_qt/control_view.h"

namespace zyvo::ui::qt {
namespace {

class ProgressView final : public ControlView {
 public:
  ProgressView(const ControlState& state, const ControlSetting& setting)
      : ProgressView(new QProgressBar(setting.dialog)) {}

  void Show(const ControlState& state, ControlAspect what) override {
    if (what == ControlAspect::Progress) ShowProgress(state.progress);
    ControlView::Show(state, what);
  }

 private:
  explicit ProgressView(QProgressBar* bar) : ControlView(bar), bar_(bar) {
    bar->setTextVisible(false);  // the platform's bars show no percentage
  }

  void ShowProgress(const ProgressState& progress) {
    const int low = std::min(progress.low, progress.high);
    // An empty range would make Qt's bar a busy indicator; the platform's stays empty.
    const int high = std::max({progress.low, progress.high, low + 1});
    if (bar_->minimum() != low || bar_->maximum() != high) bar_->setRange(low, high);
    if (bar_->value() != progress.position) bar_->setValue(progress.position);
  }

  QProgressBar* bar_;
};

}  // namespace

std::unique_ptr<ControlView> MakeProgressView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<ProgressView>(state, setting);
}

}  // namespace zyvo::ui::qt
