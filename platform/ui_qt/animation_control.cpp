// Animation controls: the opened clip's first frame, or its frames played
// from..to, repeat times or without end, at the clip's own pace.
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "ui/window_styles.h"
#include "ui_qt/animation_clip.h"
#include "ui_qt/control_view.h"

namespace zyvo::ui::qt {
namespace {

// Plays a clip with one single-shot timer: each tick moves frame_ on and starts the timer for the
// new frame's own time. Between Open and the next Play the timer is stopped, and frame_ stays a
// valid index while the clip has frames.
class ClipWidget final : public QWidget {
 public:
  ClipWidget(QWidget* parent, bool centred) : QWidget(parent), centred_(centred) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { NextFrame(); });
  }

  // Shows the clip's first frame, stopped; an empty clip shows nothing.
  void Open(AnimationClip clip) {
    timer_.stop();
    clip_ = std::move(clip);
    frame_ = 0;
    // An uncentred clip sets the widget's size; a centred one keeps the template's rectangle, and
    // paintEvent puts the image in its middle.
    if (!centred_ && !clip_.frames.empty()) resize(clip_.frames.front().image.size());
    update();
  }

  // Bounds are clamped to the clip, and a negative to means the last frame. With 10 frames, from
  // 12 and to 3 become 9 and 9, so to_ is never before from_.
  void Play(int from, int to, int repeat) {
    if (clip_.frames.empty()) return;
    const int last = static_cast<int>(clip_.frames.size()) - 1;
    from_ = std::clamp(from, 0, last);
    to_ = to < 0 ? last : std::clamp(to, from_, last);
    repeatsLeft_ = repeat;
    frame_ = from_;
    update();
    Schedule();
  }

  void Stop() { timer_.stop(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (clip_.frames.empty()) return;
    const QImage& image = clip_.frames[static_cast<std::size_t>(frame_)].image;
    QPainter painter(this);
    const QPoint at = centred_ ? QPoint((width() - image.width()) / 2, (height() - image.height()) / 2) : QPoint();
    painter.drawImage(at, image);
  }

 private:
  void Schedule() { timer_.start(clip_.frames[static_cast<std::size_t>(frame_)].milliseconds); }

  void NextFrame() {
    if (frame_ < to_) {
      ++frame_;
    } else {
      // Counts passes at their end: a repeat of 2 goes to 1 and starts over, then to 0 and stops.
      // A repeat of 0 also plays one pass, and -1 is never counted down.
      if (repeatsLeft_ > 0) --repeatsLeft_;
      if (repeatsLeft_ == 0) return;  // the last frame stays
      frame_ = from_;
    }
    update();
    Schedule();
  }

  bool centred_;
  AnimationClip clip_;
  QTimer timer_;
  int frame_ = 0;
  int from_ = 0;
  int to_ = 0;
  int repeatsLeft_ = -1;  // -1: without end
};

class AnimationView final : public ControlView {
 public:
  AnimationView(const ControlState& state, const ControlSetting& setting)
      : AnimationView(new ClipWidget(setting.dialog, (state.style() & ACS_CENTER) != 0)) {}

  void Show(const ControlState& state, ControlAspect what) override {
    if (what == ControlAspect::Animation) ShowAnimation(state.animation);
    ControlView::Show(state, what);
  }

 private:
  explicit AnimationView(ClipWidget* clip) : ControlView(clip), clip_(clip) {}

  static bool SamePlay(const AnimationState& a, const AnimationState& b) {
    return a.playing == b.playing && a.fromFrame == b.fromFrame && a.toFrame == b.toFrame && a.repeat == b.repeat;
  }

  void ShowAnimation(const AnimationState& wanted) {
    // Compared with what was shown last, so showing the same state again doesn't restart a running
    // clip. Open goes before Play, which clamps to the new clip's frames, and a reopened clip
    // needs Play even with equal settings because Open stopped the timer.
    const bool reopened = wanted.module != shown_.module || wanted.clip != shown_.clip;
    if (reopened) clip_->Open(wanted.module ? AnimationClip::Load(wanted.module, wanted.clip) : AnimationClip{});
    if (reopened || !SamePlay(wanted, shown_)) {
      if (wanted.playing)
        clip_->Play(wanted.fromFrame, wanted.toFrame, wanted.repeat);
      else
        clip_->Stop();
    }
    shown_ = wanted;
  }

  ClipWidget* clip_;
  AnimationState shown_;
};

}  // namespace

std::unique_ptr<ControlView> MakeAnimationView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<AnimationView>(state, setting);
}

}  // namespace zyvo::ui::qt
