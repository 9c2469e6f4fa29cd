// The back ends of the dialog framework: what shows dialogs and boxes and
// where user input comes from. The framework keeps every window's state
// (ui/dialog_window.h) and tells the back end what changed; the back end shows
// it and feeds user input back through the window's input functions.
//
// Three back ends exist: headless (no display: modal dialogs end with IDCANCEL
// at once, boxes go to standard error), scripted (a test script is the user,
// and what happened is recorded: ui/scripted_session.h) and Qt (real windows,
// a module of its own, libzyvoui_qt.so, that only it links Qt into).
//
// Choice, made once per process at the first use of the framework:
// - ZYVO_UI=headless, scripted or qt chooses one. scripted reads its script
//   from the file that ZYVO_UI_SCRIPT names and appends its record to the file
//   that ZYVO_UI_RECORD names. qt falls back to headless, with a line on
//   standard error, when there is no display or the module does not load.
// - Unset: qt when there is a display (DISPLAY, WAYLAND_DISPLAY, or
//   QT_QPA_PLATFORM such as "offscreen") and the module loads, else headless.
//
// Every call is made on the thread that owns the window concerned (for boxes,
// beeps and cursors: the calling thread).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"
#include "ui/dialog_window.h"
#include "ui/folder_browser.h"
#include "ui/menu.h"
#include "zyvo/types.h"

namespace zyvo::ui {

enum class WindowAspect {
  Caption,
  Visibility,
  Enabled,
  Topmost,
  Position,    // centred() asked for; the back end places the window
  Foreground,  // foreground() asked for
  Icons,       // icons() taken away
  Resizing,    // resizing() set up
};

enum class ControlAspect {
  Text,
  Enabled,
  Visibility,
  Check,
  Progress,   // range, step or position
  Animation,  // opened, playing or stopped
  Link,       // made into a hyperlink
  List,       // a list view's items, their states, its styles or column
  RichText,   // a rich edit's content, links, selection or event mask
};

struct MessageBoxRequest {
  DialogWindow* owner;  // a live window, or null
  std::u16string_view text;
  std::u16string_view caption;
  UINT flags;  // MB_* of ui/message_box.h
};

class ZYVO_INTERNAL Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string_view name() const = 0;

  // A window was made from its template, hidden; its controls hold their
  // initial state. Its dialog's OnInitDialog runs after this returns.
  virtual void WindowCreated(DialogWindow& window) = 0;
  virtual void WindowChanged(DialogWindow& window, WindowAspect what) = 0;
  virtual void ControlChanged(DialogWindow& window, int id, ControlAspect what) = 0;
  // Draw now what is due (id 0: the whole window), rather than later.
  virtual void Repaint(DialogWindow& window, int id) = 0;
  // The window goes; its view is destroyed after this returns.
  virtual void WindowDestroyed(DialogWindow& window) = 0;

  // Runs the modal loop of a shown modal window until window.ended(): user
  // input goes to the window's input functions. A back end with no user to ask
  // calls window.EndUnanswered().
  virtual void RunModalLoop(DialogWindow& window) = 0;
  // DispatchOnePendingMessage of ui/dialog_window.h; never waits.
  virtual bool DispatchOnePending() = 0;

  // Shows a box and returns its answer, one of ButtonsOf(request.flags).
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  virtual void Beep(UINT type) = 0;
  virtual void SetWaitCursor(bool shown) = 0;

  // The width in pixels of text in the font of control id of window.
  virtual int TextWidth(const DialogWindow& window, int id, std::u16string_view text) = 0;
  // Shows a pop-up menu and returns the chosen command, 0 when dismissed.
  virtual UINT ShowPopupMenu(const MenuRequest& request) = 0;
  // Shows the folder browser; the chosen path, or nothing when cancelled.
  virtual std::optional<std::u16string> BrowseForFolder(const FolderBrowseRequest& request) = 0;
  virtual void SetClipboardText(std::u16string_view text) = 0;
  virtual std::optional<std::u16string> ClipboardText() = 0;
};

// How a back end without fonts measures: each character as wide as two
// thirds of the template's point size in pixels (5 for 8 points, the
// usual dialog font).
ZYVO_INTERNAL int EstimatedTextWidth(const DialogWindow& window, std::u16string_view text);

// The back end of the process, chosen at first use (see above).
ZYVO_INTERNAL Backend& CurrentBackend();

// Makes backend the back end of the process and returns the previous one (null
// if none was chosen yet); null lets the next use choose again. Only while no
// window exists. The caller keeps ownership.
ZYVO_INTERNAL Backend* ReplaceBackend(Backend* backend);

// The Qt module exports this function with C linkage. It is called once, on
// the thread that will do all the module's work, with kBackendInterfaceVersion,
// and returns a back end that lives as long as the process, or null when it
// cannot work (different interface version, no display). The module is never
// unloaded.
inline constexpr int kBackendInterfaceVersion = 2;
inline constexpr const char* kQtModuleFile = "libzyvoui_qt.so";
inline constexpr const char* kQtModuleEntry = "ZyvoUiCreateBackend";
using CreateBackendFunction = Backend* (*)(int interfaceVersion);

}  // namespace zyvo::ui
