// A dialog window as the framework keeps it: the template it was made from,
// its caption, placement requests and the state of every control. It is what
// a back end (ui/backend.h) shows and what it feeds user input into.
//
// A window belongs to the thread that made it: every call below, and every
// call of the back end about it, happens on that thread. A back end may keep
// a reference from WindowCreated until WindowDestroyed, never longer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "resources/resource_tables.h"
#include "runtime/internal_api.h"
#include "ui/control_state.h"
#include "ui/dialog_resizing.h"
#include "zyvo/types.h"

namespace zyvo::ui {

class Dialog;
class ModalOwner;
struct Notification;

// What a back end hangs on a window (its widgets); destroyed with the window,
// after the back end's WindowDestroyed, on the window's thread.
class ZYVO_INTERNAL WindowView {
 public:
  virtual ~WindowView() = default;
};

// What became of a piece of user input.
enum class InputResult {
  Delivered,        // the dialog received it
  NoSuchControl,
  ControlDisabled,  // a disabled or hidden control takes no input
  ControlHidden,
  NotEditable,      // typing into something that is not an enabled, writable edit
  NotClickable,     // a click on a control that does not react to clicks
  NoCloseBox,       // the window has no system menu, so no close box
  NotAList,         // a list item's input to what is no list view
  NoSuchItem,       // the list has no such item
  NoCheckBoxes,     // the list shows no check boxes
  NotARichEdit,     // a link's click on what is no rich edit
  NoSuchLink,       // the rich edit has no such link
  NotResizable,     // the window has no sizing border
  WindowDisabled,   // the window is disabled (a modal dialog or box stands over it)
  WindowGone,       // the window was ended or destroyed
};
ZYVO_INTERNAL const char* InputResultName(InputResult result);

class ZYVO_INTERNAL DialogWindow : public std::enable_shared_from_this<DialogWindow> {
 public:
  // Made by Dialog only.
  DialogWindow(Dialog& handler, const resources::DialogTemplate& source, HMODULE module, DialogWindow* owner,
               bool modal);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND handle() { return reinterpret_cast<HWND>(this); }
  const resources::DialogTemplate& source() const { return source_; }
  UINT templateId() const { return source_.id; }
  // The module the template came from, where its icons and clips are found;
  // null for a template that came from elsewhere.
  HMODULE resourceModule() const { return module_; }
  // Null when it has none or the owner is gone.
  DialogWindow* owner() const { return owner_.lock().get(); }
  bool modal() const { return modal_; }
  std::thread::id thread() const { return thread_; }

  const std::u16string& caption() const { return caption_; }
  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }
  bool topmost() const { return topmost_; }
  // Asked to stand centred over its owner (over the screen without one).
  bool centred() const { return centred_; }
  // Asked to come to the foreground.
  bool foreground() const { return foreground_; }
  // Whether the template gives it a close box.
  bool hasCloseBox() const;
  // Whether its caption shows its icons (until RemoveWindowIcons).
  bool icons() const { return icons_; }
  // Whether the template gives it a sizing border.
  bool resizable() const;
  // Its size now, in dialog units; the template's until the user resizes it.
  DialogSize size() const { return size_; }
  DialogSize initialSize() const { return DialogSize{source_.width, source_.height}; }
  // What SetUpResizing asked for; nothing before.
  const std::optional<ResizeSetup>& resizing() const { return resizing_; }
  // The smallest size the user may give it.
  DialogSize minimumSize() const;

  const std::vector<ControlState>& controls() const { return controls_; }
  // The control with this identifier (the first, should two share it), or null.
  const ControlState* control(int id) const;

  // A modal dialog is ended once EndDialog ran; result() is then its result.
  bool ended() const { return ended_; }
  int result() const { return result_; }
  bool destroyed() const { return destroyed_; }

  WindowView* view() const { return view_.get(); }
  void AttachView(std::unique_ptr<WindowView> view) { view_ = std::move(view); }

  // User input. Each refuses what a user could not do (see InputResult) and
  // otherwise reaches the dialog's handlers before it returns. A change that
  // the input makes itself (the typed text, a check box's toggle) is not
  // reported back to the back end, which shows it already; what the handlers
  // change in turn is.
  // Replaces an edit's text, as selecting all of it and typing would; the
  // dialog hears EN_CHANGE.
  InputResult Type(int id, std::u16string_view text);
  // A button or check box hears BN_CLICKED (an automatic check box toggles
  // first); a link notifies the dialog or opens its address; a static with
  // SS_NOTIFY hears STN_CLICKED.
  InputResult Click(int id);
  // Escape: the dialog hears IDCANCEL (BN_CLICKED).
  InputResult PressEscape();
  // Enter: the default button, when it is enabled and shown, is clicked.
  InputResult PressEnter();
  // The caption's close box: the dialog hears SC_CLOSE.
  InputResult PressCloseBox();
  // A click on a list item's check box: it toggles, and the dialog hears
  // LVN_ITEMCHANGED.
  InputResult ToggleListCheck(int id, int item);
  // The list's selection becomes items (in a list with LVS_SINGLESEL only the
  // last of them); the dialog hears LVN_ITEMCHANGED for each item that lost
  // its selection, then for each that gained it.
  InputResult SelectListItems(int id, const std::vector<int>& items);
  // The right mouse button pressed and released over a control: a rich edit
  // that asks for mouse events sends EN_MSGFILTER with WM_RBUTTONDOWN, then
  // with WM_RBUTTONUP.
  InputResult RightClick(int id);
  // A left click on the link-th link (from 0) of a rich edit: with ENM_LINK
  // the dialog hears EN_LINK with WM_LBUTTONDOWN, then with WM_LBUTTONUP.
  InputResult ClickLink(int id, int link);
  // The user selected range of a rich edit's text (no notification).
  InputResult SelectText(int id, TextRange range);
  // The user gave the window a new size (dialog units): kept at least at the
  // minimum size, and the controls move and grow by the resize rules.
  InputResult Resize(DialogSize size);

  // Ends a modal dialog that no user can answer (no display, no script) with
  // IDCANCEL, without running any of its handlers.
  void EndUnanswered();

 private:
  friend class Dialog;
  friend class ModalOwner;

  ControlState* mutableControl(int id);
  InputResult Refusal(const ControlState* control) const;
  InputResult ClickControl(ControlState& control);
  void CheckAutoRadioButton(ControlState& clicked);
  // Gives a list item its state image and selection; when either changes,
  // tells the back end (unless it was the user's input) and notifies the
  // dialog. False when the window or the item went meanwhile.
  bool SetListItemState(ControlState& list, int item, int stateImage, bool selected, bool fromUser);
  void Notify(const Notification& notification);
  // Why input to items of list cannot be given, or Delivered.
  InputResult ListRefusal(const ControlState* list, const std::vector<int>& items) const;

  Dialog* handler_;
  const resources::DialogTemplate& source_;
  HMODULE module_;
  std::weak_ptr<DialogWindow> owner_;
  bool modal_;
  std::thread::id thread_;
  std::u16string caption_;
  std::vector<ControlState> controls_;
  bool visible_ = false;
  bool enabled_ = true;
  bool topmost_ = false;
  bool centred_ = false;
  bool foreground_ = false;
  bool icons_ = true;
  DialogSize size_;
  std::optional<ResizeSetup> resizing_;
  bool ended_ = false;
  bool destroyed_ = false;
  int result_ = 0;
  std::unique_ptr<WindowView> view_;
};

// Keeps the owner of a modal dialog or box disabled while it lives, and
// enables it again afterwards if it had been enabled and still lives.
class ZYVO_INTERNAL ModalOwner {
 public:
  explicit ModalOwner(DialogWindow* owner);
  ~ModalOwner();
  ModalOwner(const ModalOwner&) = delete;
  ModalOwner& operator=(const ModalOwner&) = delete;

 private:
  std::weak_ptr<DialogWindow> owner_;
};

// The live window of a handle, or null for a null, stale or made-up one.
ZYVO_INTERNAL DialogWindow* WindowFromHandle(HWND window);
ZYVO_INTERNAL bool IsWindow(HWND window);

// The calling thread's active window: the one it showed or brought forward
// last that is still shown; null when it shows none.
ZYVO_INTERNAL HWND GetActiveWindow();

// Takes at most one pending user action of the calling thread's windows and
// dispatches it to its dialog; true when one was dispatched. Never waits. The
// transfer loops call it once per progress report, which is what keeps a
// modeless dialog answering while they run.
ZYVO_INTERNAL bool DispatchOnePendingMessage();

}  // namespace zyvo::ui
