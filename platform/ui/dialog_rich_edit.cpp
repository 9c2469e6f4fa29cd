// The rich edit functions of a dialog.
#include "ui/clipboard.h"
#include "ui/dialog.h"

namespace zyvo::ui {

std::uint32_t Dialog::RichEditEventMask(int id) const {
  const ControlState* state = Control(id, ControlKind::RichEdit);
  return state ? state->rich.eventMask : 0;
}

bool Dialog::SetRichEditEventMask(int id, std::uint32_t mask) {
  ControlState* state = Control(id, ControlKind::RichEdit);
  if (!state) return false;
  // The back end is not told: the mask decides which events the dialog gets, not what the control
  // shows.
  state->rich.eventMask = mask;
  return true;
}

bool Dialog::SetRichEditAutoUrlDetect(int id, bool on) {
  ControlState* state = Control(id, ControlKind::RichEdit);
  if (!state) return false;
  if (state->rich.autoUrlDetect != on) {
    state->rich.SetAutoUrlDetect(on);
    Changed(id, ControlAspect::RichText);
  }
  return true;
}

bool Dialog::SetRichEditSelection(int id, int start, int end) {
  ControlState* state = Control(id, ControlKind::RichEdit);
  if (!state) return false;
  // Clamped before the comparison, so a range that reaches past the text and ends up as the
  // present selection is not reported as a change.
  const TextRange selection = state->rich.Clamped(TextRange{start, end});
  if (state->rich.selection != selection) {
    state->rich.selection = selection;
    Changed(id, ControlAspect::RichText);
  }
  return true;
}

TextRange Dialog::RichEditSelection(int id) const {
  const ControlState* state = Control(id, ControlKind::RichEdit);
  // Clamped again on reading, so that the range fits the text as it is now, whatever it was when
  // the selection was stored.
  return state ? state->rich.Clamped(state->rich.selection) : TextRange{};
}

bool Dialog::ReplaceRichEditSelection(int id, std::u16string_view documentOrText) {
  ControlState* state = Control(id, ControlKind::RichEdit);
  if (!state) return false;
  // A rich text document is parsed with its formatting; other text goes in without bold ranges.
  state->rich.ReplaceSelection(IsRichTextDocument(documentOrText) ? ParseRichText(documentOrText)
                                                                  : RichText{OwnTextOf(documentOrText), {}});
  // Runs before the back end is told, in the same order as in Dialog::SetItemText.
  state->RichTextChanged();
  Changed(id, ControlAspect::RichText);
  return true;
}

bool Dialog::CopyRichEditSelection(int id) {
  const ControlState* state = Control(id, ControlKind::RichEdit);
  if (!state) return false;
  const std::u16string selected = state->rich.Selected();
  // An empty selection leaves the clipboard as it was, and the caller gets false.
  if (selected.empty()) return false;
  SetClipboardText(WindowTextOf(selected));
  return true;
}

}  // namespace zyvo::ui
