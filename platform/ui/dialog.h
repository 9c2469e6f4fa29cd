// The dialog class of the framework: a dialog made from a template of the
// resources, with handlers for initialisation, commands, notifications, system
// commands and closing, and its controls addressed by identifier.
//
// A dialog lives on the thread that makes it; all calls, and all handlers, run
// on that thread. Handlers run while a modal loop or DispatchOnePendingMessage
// delivers user input, or from inside the calls that cause them (setting an
// edit's text sends EN_CHANGE at once, as the platform's edits do).
//
// Order of handlers: OnInitDialog once, after the window and its controls are
// made and before it is shown; then OnCommand, OnNotify, OnSysCommand and
// OnClose as input comes; OnDestroy once, when the window goes.
//
// The control functions answer false (or an empty value) when the dialog has
// no window or the window has no control with that identifier; they never
// fail otherwise. Changing a control to the state it has already changes
// nothing and draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "resources/resource_tables.h"
#include "runtime/internal_api.h"
#include "ui/backend.h"
#include "ui/control_state.h"
#include "ui/dialog_resizing.h"
#include "ui/dialog_window.h"
#include "ui/list_view.h"
#include "ui/rich_edit.h"
#include "ui/message_box.h"
#include "zyvo/types.h"

namespace zyvo::ui {

// Notification codes of OnCommand.
inline constexpr int BN_CLICKED = 0;
inline constexpr int STN_CLICKED = 0;
inline constexpr int EN_CHANGE = 0x0300;
// Notification codes of OnNotify (the rich edit's are in ui/rich_edit.h).
inline constexpr int NM_CLICK = -2;
inline constexpr int LVN_ITEMCHANGED = -101;
// System commands.
inline constexpr UINT SC_CLOSE = 0xF060;

struct Notification {
  Notification(int controlId, int code) : controlId(controlId), code(code) {}

  int controlId;
  int code;  // NM_*, LVN_*, EN_*
  // LVN_ITEMCHANGED: the item whose state changed, and its state before and
  // after (LVIS_* of ui/list_view.h).
  int item = -1;
  UINT oldState = 0;
  UINT newState = 0;
  // EN_MSGFILTER and EN_LINK: the mouse message (WM_*).
  UINT message = 0;
  // EN_LINK: the link, in the rich edit's own text.
  TextRange range;
};

class ZYVO_INTERNAL Dialog {
 public:
  Dialog();
  // Destroys the window if it still exists.
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Makes the dialog from template templateId of module, owned by parent (a
  // live window, or null), shows it and runs its modal loop until EndDialog;
  // the owner is disabled meanwhile. Returns EndDialog's result, or -1 when the
  // module has no such template or the dialog has a window already. With no
  // user to ask (no display, no script) the result is IDCANCEL.
  int DoModal(HMODULE module, UINT templateId, HWND parent);
  int DoModal(const resources::DialogTemplate& source, HWND parent);

  // Makes a modeless dialog that lives on the calling thread until
  // DestroyWindow (or the object's end), and returns at once. It is shown when
  // its template has WS_VISIBLE, else when ShowWindow asks. Its input arrives
  // through DispatchOnePendingMessage. False when the template is missing or
  // the dialog has a window already.
  bool Create(HMODULE module, UINT templateId, HWND parent);
  bool Create(const resources::DialogTemplate& source, HWND parent);
  void DestroyWindow();

  // Null before Create or DoModal and after the window is gone.
  HWND handle() const;
  DialogWindow* window() const { return window_.get(); }

  // Ends a modal dialog with result once the current handler returns; a
  // modeless dialog is hidden.
  void EndDialog(int result);

  // The window.
  void SetCaption(std::u16string_view caption);
  std::u16string Caption() const;
  void ShowWindow(bool show);
  void CenterWindow();        // over the owner, over the screen without one
  void SetTopmost(bool topmost);
  void SetForegroundWindow();  // brings it forward and makes it the active window
  void UpdateWindow();         // draws what is due at once
  // Takes away the big and the small icon of the window's caption and task entry.
  void RemoveWindowIcons();
  // Lets the user resize a dialog whose template has a sizing border, with
  // the rules of ui/dialog_resizing.h; false for any other dialog.
  bool SetUpResizing(ResizeSetup setup);

  // Any control.
  bool SetItemText(int id, std::u16string_view text);
  // At most maxLength characters of the text.
  std::u16string ItemText(int id, std::size_t maxLength = std::u16string::npos) const;
  bool EnableItem(int id, bool enable);
  bool IsItemEnabled(int id) const;
  bool ShowItem(int id, bool show);
  bool IsItemVisible(int id) const;
  bool RedrawItem(int id);  // draws the control at once

  // Check boxes and radio buttons (BST_*).
  bool SetCheck(int id, int state);
  int Check(int id) const;

  // Progress bars; the position is kept within the range.
  bool SetProgressRange(int id, int low, int high);
  bool SetProgressStep(int id, int step);
  bool SetProgressPosition(int id, int position);
  int ProgressPosition(int id) const;

  // Animation controls: open the clip resource of module, play frames
  // from..to (-1: the last) repeat times (-1: without end), stop. Open fails
  // when the control is no animation control or module has no such clip.
  bool OpenAnimation(int id, HMODULE module, UINT clip);
  bool PlayAnimation(int id, int fromFrame, int toFrame, int repeat);
  bool StopAnimation(int id);

  // Makes a static into a hyperlink (see LinkOptions).
  bool MakeHyperlink(int id, const LinkOptions& options);

  // List views (ui/list_view.h). A change of an item's check box or
  // selection sends LVN_ITEMCHANGED to OnNotify at once, as the user's clicks
  // do; inserting and deleting items sends none.
  // Changes the extended styles of mask to those of style (LVS_EX_*).
  // Switching check boxes on gives every item an empty box, switching them
  // off takes the boxes away.
  bool SetListExtendedStyle(int id, std::uint32_t mask, std::uint32_t style);
  std::uint32_t ListExtendedStyle(int id) const;
  // The width in pixels of text in the list's font; 0 for no list.
  int ListTextWidth(int id, std::u16string_view text) const;
  // Gives the list its column (a list has one).
  bool SetListColumn(int id, std::u16string_view title, int width);
  // Inserts an item before index (past the end: at the end), with an empty
  // check box while the list has check boxes; its index, or -1 for no list
  // or a negative index.
  int InsertListItem(int id, int index, std::u16string_view text, std::intptr_t data = 0);
  bool DeleteAllListItems(int id);
  int ListItemCount(int id) const;
  std::u16string ListItemText(int id, int item) const;
  std::intptr_t ListItemData(int id, int item) const;  // 0 for no such item
  int ListItemStateImage(int id, int item) const;       // kNoStateImage for no such item
  // Checks or clears an item's box; false for no such item or no check boxes.
  bool SetListItemCheck(int id, int item, bool checked);
  // Selects an item or takes its selection away; in a list with
  // LVS_SINGLESEL selecting one takes the others' selection away first.
  bool SelectListItem(int id, int item, bool selected);
  // The first selected item at or after start, or -1.
  int NextSelectedListItem(int id, int start = 0) const;

  // Rich edits (ui/rich_edit.h); ItemText gives their text with "\r\n"
  // breaks, SetItemText replaces it with plain text.
  std::uint32_t RichEditEventMask(int id) const;
  bool SetRichEditEventMask(int id, std::uint32_t mask);
  // Switches the detection of web addresses on or off: the addresses in the
  // text become links at once, and as the text changes.
  bool SetRichEditAutoUrlDetect(int id, bool on);
  // end -1: the end of the text.
  bool SetRichEditSelection(int id, int start, int end);
  TextRange RichEditSelection(int id) const;
  // Replaces the selection with a document of ui/rich_text.h, or with plain
  // text when it is none; the caret goes after what was put in.
  bool ReplaceRichEditSelection(int id, std::u16string_view documentOrText);
  // Puts the selected text on the clipboard (ui/clipboard.h), with "\r\n"
  // breaks; false, and the clipboard as it was, when nothing is selected.
  bool CopyRichEditSelection(int id);

 protected:
  // Return value as the platform's: true lets the framework choose the focus.
  virtual bool OnInitDialog() { return true; }
  virtual void OnCommand(int id, int notification) {}
  virtual void OnNotify(const Notification& notification) {}
  // SC_CLOSE calls OnClose; other commands are ignored.
  virtual void OnSysCommand(UINT command);
  // Sends IDCANCEL (BN_CLICKED) to OnCommand, unless the dialog has an
  // IDCANCEL control that is disabled.
  virtual void OnClose();
  virtual void OnDestroy() {}

 private:
  friend class DialogWindow;

  int DoModal(const resources::DialogTemplate& source, HMODULE module, HWND parent);
  bool Create(const resources::DialogTemplate& source, HMODULE module, HWND parent);
  bool MakeWindow(const resources::DialogTemplate& source, HMODULE module, HWND parent, bool modal);
  ControlState* Control(int id) const;
  ControlState* Control(int id, ControlKind kind) const;
  // Tells the back end, when the window exists.
  void Changed(WindowAspect what);
  void Changed(int id, ControlAspect what);

  std::shared_ptr<DialogWindow> window_;
};

}  // namespace zyvo::ui
