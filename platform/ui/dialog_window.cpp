/*
 * Keeps the state of a dialog window and turns user input into calls of the dialog's handlers.
 * Input is first checked against the window, then against the control; what passes changes the
 * stored state, and the handler runs last, so it sees the new values. A handler may end or destroy
 * the window, which is why the input functions that call one hold a reference to it. Resizing only
 * recomputes rectangles and calls no handler. ModalOwner disables an owner window for as long as a
 * modal dialog or box stands over it.
 */
#include "ui/dialog_window.h"

#include <algorithm>

#include "shell/shell_open.h"
#include "runtime/utf.h"
#include "ui/backend.h"
#include "ui/dialog.h"
#include "ui/window_registry.h"
#include "ui/window_styles.h"

namespace zyvo::ui {

const char* InputResultName(InputResult result) {
  switch (result) {
    case InputResult::Delivered: return "delivered";
    case InputResult::NoSuchControl: return "no such control";
    case InputResult::ControlDisabled: return "control disabled";
    case InputResult::ControlHidden: return "control hidden";
    case InputResult::NotEditable: return "not an edit";
    case InputResult::NotClickable: return "not clickable";
    case InputResult::NoCloseBox: return "no close box";
    case InputResult::NotAList: return "not a list view";
    case InputResult::NoSuchItem: return "no such item";
    case InputResult::NoCheckBoxes: return "no check boxes";
    case InputResult::NotARichEdit: return "not a rich edit";
    case InputResult::NoSuchLink: return "no such link";
    case InputResult::NotResizable: return "not resizable";
    case InputResult::WindowDisabled: return "window disabled";
    case InputResult::WindowGone: return "window gone";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new result lacks its name.
  return "unknown";
}

// The template is kept by reference and must outlive the window. The size is read through source_,
// which therefore has to stay declared before size_. The owner must be held by a shared_ptr, or
// the weak reference to it stays empty.
DialogWindow::DialogWindow(Dialog& handler, const resources::DialogTemplate& source, HMODULE module,
                           DialogWindow* owner, bool modal)
    : handler_(&handler),
      source_(source),
      module_(module),
      owner_(owner ? owner->weak_from_this() : std::weak_ptr<DialogWindow>()),
      modal_(modal),
      thread_(std::this_thread::get_id()),
      caption_(source.caption ? source.caption : u""),
      topmost_((source.exStyle & WS_EX_TOPMOST) != 0),
      centred_((source.style & DS_CENTER) != 0),
      foreground_((source.style & DS_SETFOREGROUND) != 0),
      size_(initialSize()) {
  controls_.reserve(source.controlCount);
  for (std::uint32_t i = 0; i < source.controlCount; ++i) controls_.push_back(InitialState(source.controls[i]));
  RegisterWindow(*this);
}

DialogWindow::~DialogWindow() { UnregisterWindow(*this); }

bool DialogWindow::hasCloseBox() const {
  // WS_CAPTION consists of two bits, one of which is WS_BORDER, so the whole mask is compared; a
  // window with only a border would pass a test for non-zero.
  return (source_.style & WS_SYSMENU) != 0 && (source_.style & WS_CAPTION) == WS_CAPTION;
}

bool DialogWindow::resizable() const { return (source_.style & WS_THICKFRAME) != 0; }

DialogSize DialogWindow::minimumSize() const {
  // Without resize rules, or when they lift the limit, the minimum is 0 by 0.
  return resizing_ && resizing_->minimumIsInitial ? initialSize() : DialogSize{};
}

const ControlState* DialogWindow::control(int id) const {
  for (const ControlState& state : controls_)
    if (state.id() == id) return &state;
  return nullptr;
}

ControlState* DialogWindow::mutableControl(int id) { return const_cast<ControlState*>(control(id)); }

// Accepts a null state, so callers can pass on a failed lookup. The first reason that applies
// wins: a control both hidden and disabled gives ControlHidden.
InputResult DialogWindow::Refusal(const ControlState* state) const {
  if (destroyed_ || ended_ || !handler_) return InputResult::WindowGone;
  if (!enabled_) return InputResult::WindowDisabled;
  if (!state) return InputResult::NoSuchControl;
  if (!state->visible) return InputResult::ControlHidden;
  if (!state->enabled) return InputResult::ControlDisabled;
  return InputResult::Delivered;
}

InputResult DialogWindow::Type(int id, std::u16string_view text) {
  auto keep = shared_from_this();
  ControlState* state = mutableControl(id);
  if (InputResult refused = Refusal(state); refused != InputResult::Delivered) return refused;
  if (state->kind != ControlKind::Edit || (state->style() & ES_READONLY)) return InputResult::NotEditable;
  state->text = text;
  // Called after the text is stored, so a handler that reads the item gets what was typed.
  handler_->OnCommand(id, EN_CHANGE);
  return InputResult::Delivered;
}

InputResult DialogWindow::Click(int id) {
  auto keep = shared_from_this();
  ControlState* state = mutableControl(id);
  if (InputResult refused = Refusal(state); refused != InputResult::Delivered) return refused;
  if (!state->isClickable()) return InputResult::NotClickable;
  return ClickControl(*state);
}

InputResult DialogWindow::ClickControl(ControlState& state) {
  const int id = state.id();
  // A link click ends here: the control sends no BN_CLICKED on top of it.
  if (state.link) {
    if (state.link->action == LinkOptions::Action::NotifyDialog)
      handler_->OnNotify(Notification{id, NM_CLICK});
    else
      shell::ShellOpen(Utf16ToUtf8(state.link->address));
    return InputResult::Delivered;
  }
  if (state.isAutoCheckBox()) {
    // Button types are numbers in the low bits, not separate flags, so they are compared under the
    // mask.
    const bool threeState = (state.style() & BS_TYPEMASK) == BS_AUTO3STATE;
    // Three-state boxes go from unchecked to checked to indeterminate and back. A two-state box
    // goes from anything but unchecked to unchecked, even if SetCheck had made it indeterminate.
    state.check = state.check == BST_UNCHECKED ? BST_CHECKED
                  : state.check == BST_CHECKED && threeState ? BST_INDETERMINATE
                                                             : BST_UNCHECKED;
  }
  if (state.isAutoRadioButton()) CheckAutoRadioButton(state);
  // STN_CLICKED has the same value as BN_CLICKED in the Windows API, so this call serves clickable
  // statics too.
  handler_->OnCommand(id, BN_CLICKED);
  return InputResult::Delivered;
}

// An automatic radio button checks itself and clears the other automatic
// radio buttons of its group: the controls from the one with WS_GROUP at or
// before it up to the next one with WS_GROUP. The back end hears of each
// button whose check changed, and of the clicked one in any case, since a
// widget may have toggled it off.
void DialogWindow::CheckAutoRadioButton(ControlState& clicked) {
  // The index comes from the address, so clicked must be an element of controls_, not a copy.
  const auto at = controls_.begin() + (&clicked - controls_.data());
  auto first = at;
  while (first != controls_.begin() && !(first->style() & WS_GROUP)) --first;
  // Starts behind the clicked button, whose own WS_GROUP would otherwise end the group at once.
  // With WS_GROUP on controls 1 and 4, a click on 2 covers 1 to 3.
  auto last = at + 1;
  while (last != controls_.end() && !(last->style() & WS_GROUP)) ++last;
  for (auto button = first; button != last; ++button) {
    if (!button->isAutoRadioButton()) continue;
    const bool isClicked = button == at;
    const int check = isClicked ? BST_CHECKED : BST_UNCHECKED;
    if (button->check == check && !isClicked) continue;
    button->check = check;
    CurrentBackend().ControlChanged(*this, button->id(), ControlAspect::Check);
  }
}

InputResult DialogWindow::PressEscape() {
  auto keep = shared_from_this();
  if (destroyed_ || ended_ || !handler_) return InputResult::WindowGone;
  if (!enabled_) return InputResult::WindowDisabled;
  // Sent whether or not the dialog has a cancel button, so a disabled or hidden one does not stop
  // Escape.
  handler_->OnCommand(IDCANCEL, BN_CLICKED);
  return InputResult::Delivered;
}

InputResult DialogWindow::PressEnter() {
  auto keep = shared_from_this();
  // IDOK is only the fallback for a dialog without a default button. If there is a default button
  // but it is disabled or hidden, Enter is refused and IDOK is not tried.
  const ControlState* button = control(IDOK);
  for (const ControlState& state : controls_)
    if (state.kind == ControlKind::DefaultButton) {
      button = &state;
      break;
    }
  if (InputResult refused = Refusal(button); refused != InputResult::Delivered) return refused;
  handler_->OnCommand(button->id(), BN_CLICKED);
  return InputResult::Delivered;
}

InputResult DialogWindow::PressCloseBox() {
  auto keep = shared_from_this();
  if (destroyed_ || ended_ || !handler_) return InputResult::WindowGone;
  if (!enabled_) return InputResult::WindowDisabled;
  if (!hasCloseBox()) return InputResult::NoCloseBox;
  handler_->OnSysCommand(SC_CLOSE);
  return InputResult::Delivered;
}

InputResult DialogWindow::Resize(DialogSize size) {
  if (destroyed_ || ended_ || !handler_) return InputResult::WindowGone;
  if (!enabled_) return InputResult::WindowDisabled;
  if (!resizable()) return InputResult::NotResizable;
  const DialogSize minimum = minimumSize();
  size_ = DialogSize{std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
  // Without rules the new size is recorded and the controls stay where they are.
  if (!resizing_) return InputResult::Delivered;
  const DialogSize initial = initialSize();
  for (const ResizeRule& rule : resizing_->rules)
    if (ControlState* state = mutableControl(rule.controlId)) {
      const resources::DialogControl& made = *state->source;
      // Computed from the template's rectangle, not the present one, so repeated resizing adds up
      // no error and going back to the initial size restores the layout. Grown from 200 to 250
      // wide, a control at x 140 with DLSZ_MOVE_X moves to 190. A control's anchors belong in one
      // rule, as a later rule for it replaces the result.
      state->rect = Anchored(DialogRect{made.x, made.y, made.width, made.height}, rule.anchors,
                             size_.width - initial.width, size_.height - initial.height);
    }
  return InputResult::Delivered;
}

ModalOwner::ModalOwner(DialogWindow* owner) {
  // An owner that is already disabled is not remembered. With two nested ModalOwners the inner one
  // thus does nothing, and only the outer one enables the window again.
  if (!owner || !owner->enabled_ || owner->destroyed_) return;
  owner_ = owner->weak_from_this();
  owner->enabled_ = false;
  CurrentBackend().WindowChanged(*owner, WindowAspect::Enabled);
}

ModalOwner::~ModalOwner() {
  std::shared_ptr<DialogWindow> owner = owner_.lock();
  if (!owner || owner->destroyed_) return;
  owner->enabled_ = true;
  CurrentBackend().WindowChanged(*owner, WindowAspect::Enabled);
}

void DialogWindow::EndUnanswered() {
  // An already ended dialog keeps the result it was given.
  if (!modal_ || ended_) return;
  ended_ = true;
  result_ = IDCANCEL;
}

}  // namespace zyvo::ui
