// The Qt back end of the dialog framework (ui/backend.h): each window is a
// QDialog (dialog_view.h), boxes are QMessageBoxes, user input is posted by
// the widgets (user_actions.h) and delivered by the modal loops and
// DispatchOnePending.
//
// All Qt work happens on the thread that made the application. A window
// made, or a box, beep or cursor asked for, on any other thread is served as
// without a display (ui/headless_backend.h): no widgets, a modal dialog ends
// with IDCANCEL, a box answers with its default button.
#pragma once

#include "ui/backend.h"
#include "ui/headless_backend.h"
#include "ui_qt/user_actions.h"

namespace zyvo::ui::qt {

class QtBackend final : public Backend {
 public:
  std::string_view name() const override { return "qt"; }
  void WindowCreated(DialogWindow& window) override;
  void WindowChanged(DialogWindow& window, WindowAspect what) override;
  void ControlChanged(DialogWindow& window, int id, ControlAspect what) override;
  void Repaint(DialogWindow& window, int id) override;
  void WindowDestroyed(DialogWindow& window) override;
  // A nested event loop that delivers the user's actions, to this window or
  // any other, until the window is ended.
  void RunModalLoop(DialogWindow& window) override;
  // Lets Qt turn what the user did into actions (without waiting), then
  // delivers the oldest of them.
  bool DispatchOnePending() override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep(UINT type) override;
  void SetWaitCursor(bool shown) override;
  int TextWidth(const DialogWindow& window, int id, std::u16string_view text) override;
  UINT ShowPopupMenu(const MenuRequest& request) override;
  std::optional<std::u16string> BrowseForFolder(const FolderBrowseRequest& request) override;
  void SetClipboardText(std::u16string_view text) override;
  std::optional<std::u16string> ClipboardText() override;

 private:
  static bool OnQtThread();

  HeadlessBackend elsewhere_;  // for the calls made on other threads
  UserActions actions_;
};

}  // namespace zyvo::ui::qt
