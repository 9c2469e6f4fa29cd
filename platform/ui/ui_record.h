// What the scripted back end saw: the dialogs with their controls' final
// state, the message boxes and their answers, beeps, shell opens and the
// script's problems. Tests read it in-process; the same record is appended to
// the file named by ZYVO_UI_RECORD, one JSON object per line (see
// ui/README.md). A password box's text, and what a script types into one, is
// recorded as one "*" per character; the record file is made readable by its
// owner only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/internal_api.h"
#include "ui/control_state.h"
#include "ui/ui_script.h"
#include "zyvo/types.h"

namespace zyvo::ui {

struct ControlRecord {
  int id;
  ControlKind kind;
  std::u16string text;  // a password box's as one "*" per character
  bool enabled = true;
  bool visible = true;
  int check = BST_UNCHECKED;
  ProgressState progress;  // progress bars only
  UINT animationClip = 0;  // animation controls: the clip opened, 0 for none
  bool animationPlaying = false;
  std::optional<LinkOptions> link;
  DialogRect rect;         // written for the controls of resizable dialogs
  ListViewState list;      // list views only
  RichEditState rich;      // rich edits only
};

struct ActionRecord {
  int line;
  std::string action;   // the script's line (what it types into a password box masked)
  std::string outcome;  // "delivered" or why not (InputResultName), or "no message box"
};

struct ZYVO_INTERNAL DialogRecord {
  UINT templateId = 0;
  std::u16string caption;  // the last one it had
  bool modal = false;
  bool open = false;   // still exists (only in-process, while it does)
  bool shown = false;  // was visible at some time
  bool centred = false;
  bool topmost = false;
  bool foreground = false;
  bool icons = true;   // false once RemoveWindowIcons took them away
  bool resizable = false;  // a sizing border: size, resizing and the controls' rect are written
  DialogSize size;
  std::optional<ResizeSetup> resizing;
  int result = 0;      // a modal dialog's result
  std::string ending;  // empty, or why nobody answered it: "no script", "script ran out", "waits for reports"
  int changes = 0;     // how often its display was changed or redrawn
  int scriptLine = 0;  // the line of the dialog block that drove it, 0 for none
  std::vector<ControlRecord> controls;
  std::vector<ActionRecord> actions;

  const ControlRecord* control(int id) const;
};

struct MessageBoxRecord {
  UINT ownerTemplateId = 0;  // 0 without owner
  std::u16string caption;
  std::u16string text;
  UINT flags = 0;
  int answer = 0;
  int scriptLine = 0;  // the answer's line, 0 when the default button answered
};

struct MenuRecord {
  UINT ownerTemplateId = 0;  // 0 without owner
  UINT menuId = 0;
  std::vector<std::u16string> items;  // the pop-up's items' texts; "-" for a separator
  UINT command = 0;                   // the choice, 0 when dismissed
  int scriptLine = 0;                 // the choice's line, 0 when nothing chose
};

struct FolderBrowseRecord {
  UINT ownerTemplateId = 0;
  std::u16string title;
  UINT flags = 0;
  std::u16string initialFolder;
  std::optional<std::u16string> chosen;  // nothing: cancelled
  int scriptLine = 0;                    // the reply's line, 0 when nothing replied
};

struct UiRecord {
  std::vector<DialogRecord> dialogs;  // in the order they were made
  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<UINT> beeps;
  std::vector<std::string> opens;  // what was handed to the shell's "open"
  std::vector<MenuRecord> menus;
  std::vector<FolderBrowseRecord> folderBrowsers;
  std::vector<std::u16string> clipboard;  // each text put on the clipboard, in order
  int waitCursors = 0;             // how often the wait cursor was shown
  std::vector<ScriptProblem> problems;
};

// One line of the record file for each.
ZYVO_INTERNAL std::string RecordLine(const DialogRecord& dialog);
ZYVO_INTERNAL std::string RecordLine(const MessageBoxRecord& box);
ZYVO_INTERNAL std::string BeepRecordLine(UINT type);
ZYVO_INTERNAL std::string OpenRecordLine(const std::string& target);
ZYVO_INTERNAL std::string RecordLine(const ScriptProblem& problem);
ZYVO_INTERNAL std::string RecordLine(const MenuRecord& menu);
ZYVO_INTERNAL std::string RecordLine(const FolderBrowseRecord& browse);
ZYVO_INTERNAL std::string ClipboardRecordLine(std::u16string_view text);

}  // namespace zyvo::ui
