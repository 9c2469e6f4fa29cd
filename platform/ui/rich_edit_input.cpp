// The user's mouse input to rich edits: right clicks, clicks on links and
// selections.
#include "ui/dialog.h"

namespace zyvo::ui {

// The handlers that Notify runs may let go of the last other reference to this window; the loop
// still reads ended_ and destroyed_ afterwards.
InputResult DialogWindow::RightClick(int id) {
  auto keep = shared_from_this();
  const ControlState* state = mutableControl(id);
  if (InputResult refused = Refusal(state); refused != InputResult::Delivered) return refused;
  if (state->kind != ControlKind::RichEdit || !(state->rich.eventMask & ENM_MOUSEEVENTS))
    return InputResult::Delivered;  // nothing listens
  for (UINT message : {WM_RBUTTONDOWN, WM_RBUTTONUP}) {
    // The handler of the button-down message can end or destroy the dialog; the button-up message
    // is then not sent.
    if (ended_ || destroyed_) break;
    Notification notification{id, EN_MSGFILTER};
    notification.message = message;
    Notify(notification);
  }
  return InputResult::Delivered;
}

InputResult DialogWindow::ClickLink(int id, int link) {
  auto keep = shared_from_this();
  const ControlState* state = mutableControl(id);
  if (InputResult refused = Refusal(state); refused != InputResult::Delivered) return refused;
  if (state->kind != ControlKind::RichEdit) return InputResult::NotARichEdit;
  const std::vector<TextRange>& links = state->rich.links;
  if (link < 0 || static_cast<std::size_t>(link) >= links.size()) return InputResult::NoSuchLink;
  // Tested after the index, so that a wrong link number is reported even when nothing listens.
  if (!(state->rich.eventMask & ENM_LINK)) return InputResult::Delivered;
  // A copy, because the first handler may change the control's links, and a reference into the
  // vector could then dangle.
  const TextRange range = links[static_cast<std::size_t>(link)];
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
    if (ended_ || destroyed_) break;
    Notification notification{id, EN_LINK};
    notification.message = message;
    notification.range = range;
    Notify(notification);
  }
  return InputResult::Delivered;
}

InputResult DialogWindow::SelectText(int id, TextRange range) {
  ControlState* state = mutableControl(id);
  if (InputResult refused = Refusal(state); refused != InputResult::Delivered) return refused;
  if (state->kind != ControlKind::RichEdit) return InputResult::NotARichEdit;
  // Only the stored selection changes. No handler is notified here, so nothing can release the
  // window during the call.
  state->rich.selection = state->rich.Clamped(range);
  return InputResult::Delivered;
}

}  // namespace zyvo::ui
