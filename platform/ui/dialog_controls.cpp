// The control functions of a dialog: each changes the control's state and
// tells the back end, unless the state stays as it was.
#include <algorithm>

#include "resources/resources.h"
#include "ui/dialog.h"

namespace zyvo::ui {

// Null stands both for a dialog without a window and for an identifier no control has, so the
// functions below need one test for the two.
ControlState* Dialog::Control(int id) const { return window_ ? window_->mutableControl(id) : nullptr; }

// Also null for a control of another kind, so callers may use the fields that belong to that kind
// without looking again.
ControlState* Dialog::Control(int id, ControlKind kind) const {
  ControlState* state = Control(id);
  return state && state->kind == kind ? state : nullptr;
}

// Only the back end hears of the change, not the dialog's handlers. Callers store the new value
// first, so that the back end finds it in the window's state when it is told.
void Dialog::Changed(int id, ControlAspect what) {
  if (window_) CurrentBackend().ControlChanged(*window_, id, what);
}

// True means that the control exists, not that its text changed. The other setters here that skip
// an unchanged value answer the same way.
bool Dialog::SetItemText(int id, std::u16string_view text) {
  ControlState* state = Control(id);
  if (!state) return false;
  if (state->kind == ControlKind::RichEdit) {
    RichText plain{OwnTextOf(text), {}};
    // The converted text is compared, since that is what gets stored. Equal words are not enough:
    // if a part of them is bold, the content is still replaced, which drops the bold ranges.
    if (plain.text != state->rich.content.text || !state->rich.content.bold.empty()) {
      state->rich.SetText(std::move(plain));
      state->RichTextChanged();
      Changed(id, ControlAspect::RichText);
    }
  } else if (state->text != text) {
    state->text = text;
    Changed(id, ControlAspect::Text);
  }
  // Edits report every text that is put into them, as the user's typing.
  if (state->kind == ControlKind::Edit) OnCommand(id, EN_CHANGE);
  return true;
}

// A maxLength beyond the end gives the whole text; with 3, "status" comes back as "sta".
std::u16string Dialog::ItemText(int id, std::size_t maxLength) const {
  const ControlState* state = Control(id);
  return state ? state->text.substr(0, maxLength) : std::u16string();
}

bool Dialog::EnableItem(int id, bool enable) {
  ControlState* state = Control(id);
  if (!state) return false;
  if (state->enabled != enable) {
    state->enabled = enable;
    Changed(id, ControlAspect::Enabled);
  }
  return true;
}

bool Dialog::IsItemEnabled(int id) const {
  const ControlState* state = Control(id);
  return state && state->enabled;
}

bool Dialog::ShowItem(int id, bool show) {
  ControlState* state = Control(id);
  if (!state) return false;
  if (state->visible != show) {
    state->visible = show;
    Changed(id, ControlAspect::Visibility);
  }
  return true;
}

bool Dialog::IsItemVisible(int id) const {
  const ControlState* state = Control(id);
  return state && state->visible;
}

// A control that was found proves that window_ is set, so it can be dereferenced here.
bool Dialog::RedrawItem(int id) {
  if (!Control(id)) return false;
  CurrentBackend().Repaint(*window_, id);
  return true;
}

bool Dialog::SetCheck(int id, int check) {
  ControlState* state = Control(id);
  if (!state) return false;
  if (state->check != check) {
    state->check = check;
    Changed(id, ControlAspect::Check);
  }
  return true;
}

int Dialog::Check(int id) const {
  const ControlState* state = Control(id);
  return state ? state->check : BST_UNCHECKED;
}

namespace {

// Applies change to the bar's state; true when something differs afterwards.
template <class Change>
bool ChangeProgress(ControlState& state, Change change) {
  // The copy is taken before both the change and the clamping, so a request that clamps back to
  // the old value is no change: position 150 on a bar from 0 to 100 that already stands at 100
  // reports nothing.
  const ProgressState before = state.progress;
  change(state.progress);
  ProgressState& after = state.progress;
  // The limits are sorted because std::clamp needs the lower one first, and a range may be given
  // backwards. With low 10 and high 0, a position of 20 becomes 10.
  after.position = std::clamp(after.position, std::min(after.low, after.high), std::max(after.low, after.high));
  return before.low != after.low || before.high != after.high || before.step != after.step ||
         before.position != after.position;
}

}  // namespace

bool Dialog::SetProgressRange(int id, int low, int high) {
  ControlState* state = Control(id);
  if (!state || state->kind != ControlKind::ProgressBar) return false;
  // Both ends change in one step, so the position is clamped against the finished range only: at
  // 70, a new range from 50 to 60 moves it to 60.
  if (ChangeProgress(*state, [&](ProgressState& bar) {
        bar.low = low;
        bar.high = high;
      }))
    Changed(id, ControlAspect::Progress);
  return true;
}

bool Dialog::SetProgressStep(int id, int step) {
  ControlState* state = Control(id);
  if (!state || state->kind != ControlKind::ProgressBar) return false;
  if (ChangeProgress(*state, [&](ProgressState& bar) { bar.step = step; })) Changed(id, ControlAspect::Progress);
  return true;
}

bool Dialog::SetProgressPosition(int id, int position) {
  ControlState* state = Control(id);
  if (!state || state->kind != ControlKind::ProgressBar) return false;
  if (ChangeProgress(*state, [&](ProgressState& bar) { bar.position = position; }))
    Changed(id, ControlAspect::Progress);
  return true;
}

int Dialog::ProgressPosition(int id) const {
  const ControlState* state = Control(id);
  return state ? state->progress.position : 0;
}

bool Dialog::OpenAnimation(int id, HMODULE module, UINT clip) {
  ControlState* state = Control(id);
  if (!state || state->kind != ControlKind::Animation) return false;
  // The clip is looked up before the state is touched, so a failed call leaves the earlier clip in
  // place.
  if (!resources::FindBinaryResource(module, kAnimationResourceType, clip)) return false;
  // The whole state is replaced, so the frames and repeat count of an earlier PlayAnimation do not
  // carry over to the new clip.
  state->animation = AnimationState{module, clip};
  Changed(id, ControlAspect::Animation);
  return true;
}

bool Dialog::PlayAnimation(int id, int fromFrame, int toFrame, int repeat) {
  ControlState* state = Control(id);
  // The module is set by OpenAnimation, so playing is refused until a clip has been opened.
  if (!state || state->kind != ControlKind::Animation || !state->animation.module) return false;
  AnimationState& animation = state->animation;
  animation.playing = true;
  animation.fromFrame = fromFrame;
  animation.toFrame = toFrame;
  animation.repeat = repeat;
  // Reported even when nothing differs, unlike in StopAnimation, so the back end hears of a
  // repeated request to play.
  Changed(id, ControlAspect::Animation);
  return true;
}

bool Dialog::StopAnimation(int id) {
  ControlState* state = Control(id);
  if (!state || state->kind != ControlKind::Animation) return false;
  if (state->animation.playing) {
    state->animation.playing = false;
    Changed(id, ControlAspect::Animation);
  }
  return true;
}

bool Dialog::MakeHyperlink(int id, const LinkOptions& options) {
  ControlState* state = Control(id);
  if (!state || state->kind != ControlKind::Static) return false;
  // Replaces the options of an earlier call. DialogWindow::ClickControl reads them when the user
  // clicks the control.
  state->link = options;
  Changed(id, ControlAspect::Link);
  return true;
}

}  // namespace zyvo::ui
