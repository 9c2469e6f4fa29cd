// The script of the scripted back end: what the user does in which dialog and
// how message boxes are answered. The format is described in
// ui/README.md; this is its parsed form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::ui {

struct ScriptAction {
  enum class Kind {
    Type, Click, Escape, Enter, Close, Check, Select, RightClick, ClickLink, Resize,
    // Replies to what a handler shows: a message box, a menu, the folder browser.
    Answer, Choose, Folder,
  };
  Kind kind = Kind::Click;
  int line = 0;        // in the script, from 1
  std::string source;  // the line as written, without its comment
  int controlId = 0;   // Type, Click, Check, Select, RightClick, ClickLink
  int item = 0;        // Check, Select: the list item (from 0); ClickLink: the link (from 0)
  int width = 0, height = 0;  // Resize, in dialog units
  // Type: what is typed; Answer: what the box's caption or text must
  // contain; Folder: the chosen folder.
  std::u16string text;
  int answer = 0;           // Answer: IDOK...; 0 with answerEscape
  bool answerEscape = false;  // Answer: as Escape would (ui/box_buttons.h)
  UINT command = 0;           // Choose: the command; 0 dismisses the menu
  bool cancel = false;        // Folder: the browser is cancelled
  int afterReports = 0;       // the action waits for this many progress reports

  bool isReply() const { return kind == Kind::Answer || kind == Kind::Choose || kind == Kind::Folder; }
};

// A dialog is chosen by its template identifier or by its caption (the
// template's, or the one it has when the script first acts on it).
struct DialogSelector {
  UINT templateId = 0;
  std::u16string caption;
};

struct DialogBlock {
  DialogSelector selector;
  int line;
  std::vector<ScriptAction> actions;  // never a reply with afterReports
};

struct ScriptProblem {
  int line;  // 0 when it concerns the whole script
  std::string message;
};

struct UiScript {
  std::vector<DialogBlock> dialogs;
  std::vector<ScriptAction> answers;  // the replies outside dialog blocks
};

struct ParsedScript {
  UiScript script;
  // A line with a problem is left out; the rest of the script still counts.
  std::vector<ScriptProblem> problems;
};

ZYVO_INTERNAL ParsedScript ParseUiScript(std::string_view text);

}  // namespace zyvo::ui
