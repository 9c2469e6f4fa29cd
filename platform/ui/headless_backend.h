// The back end without a display: nobody can answer, so nothing waits. A
// modal dialog ends with IDCANCEL as soon as its loop would start, a box
// writes its caption and text to standard error and answers with its default
// button, and there is never a pending message. Menus are dismissed and the
// folder browser is cancelled; the clipboard's text stays in the process.
#pragma once

#include <mutex>

#include "ui/backend.h"

namespace zyvo::ui {

class ZYVO_INTERNAL HeadlessBackend final : public Backend {
 public:
  std::string_view name() const override { return "headless"; }
  void WindowCreated(DialogWindow&) override {}
  void WindowChanged(DialogWindow&, WindowAspect) override {}
  void ControlChanged(DialogWindow&, int, ControlAspect) override {}
  void Repaint(DialogWindow&, int) override {}
  void WindowDestroyed(DialogWindow&) override {}
  void RunModalLoop(DialogWindow& window) override;
  bool DispatchOnePending() override { return false; }
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep(UINT) override {}
  void SetWaitCursor(bool) override {}
  int TextWidth(const DialogWindow& window, int, std::u16string_view text) override {
    return EstimatedTextWidth(window, text);
  }
  UINT ShowPopupMenu(const MenuRequest&) override { return 0; }
  std::optional<std::u16string> BrowseForFolder(const FolderBrowseRequest& request) override;
  void SetClipboardText(std::u16string_view text) override;
  std::optional<std::u16string> ClipboardText() override;

 private:
  std::mutex clipboardLock_;  // the Qt back end serves other threads with this one
  std::optional<std::u16string> clipboard_;
};

}  // namespace zyvo::ui
