// The scripted user of the updates dialog tests, with a watch on what the
// dialogs show as it changes: the record of the scripted back end tells how
// a dialog ended, the watch how it got there (the total bar during each
// transfer, the buttons' states one after another, the details of each
// selection).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/backend.h"
#include "ui/scripted_backend.h"
#include "ui/ui_script.h"

namespace mivora::updates::testing {

// While it lives, the back end of the process: the scripted one, told
// everything first, then the watch is called with each control change.
class WatchedUser final : public zyvo::ui::Backend {
 public:
  using Watch = std::function<void(zyvo::ui::DialogWindow& window, int id, zyvo::ui::ControlAspect what)>;

  explicit WatchedUser(std::string_view script, Watch watch = {})
      : scripted_(zyvo::ui::ParseUiScript(script), ""), watch_(std::move(watch)),
        replaced_(zyvo::ui::ReplaceBackend(this)) {}
  ~WatchedUser() override { zyvo::ui::ReplaceBackend(replaced_); }
  WatchedUser(const WatchedUser&) = delete;
  WatchedUser& operator=(const WatchedUser&) = delete;

  zyvo::ui::UiRecord record() const { return scripted_.Record(); }

  std::string_view name() const override { return "watched"; }
  void WindowCreated(zyvo::ui::DialogWindow& window) override { scripted_.WindowCreated(window); }
  void WindowChanged(zyvo::ui::DialogWindow& window, zyvo::ui::WindowAspect what) override {
    scripted_.WindowChanged(window, what);
  }
  void ControlChanged(zyvo::ui::DialogWindow& window, int id, zyvo::ui::ControlAspect what) override {
    scripted_.ControlChanged(window, id, what);
    if (watch_) watch_(window, id, what);
  }
  void Repaint(zyvo::ui::DialogWindow& window, int id) override { scripted_.Repaint(window, id); }
  void WindowDestroyed(zyvo::ui::DialogWindow& window) override { scripted_.WindowDestroyed(window); }
  void RunModalLoop(zyvo::ui::DialogWindow& window) override { scripted_.RunModalLoop(window); }
  bool DispatchOnePending() override { return scripted_.DispatchOnePending(); }
  int ShowMessageBox(const zyvo::ui::MessageBoxRequest& request) override { return scripted_.ShowMessageBox(request); }
  void Beep(UINT type) override { scripted_.Beep(type); }
  void SetWaitCursor(bool shown) override { scripted_.SetWaitCursor(shown); }
  int TextWidth(const zyvo::ui::DialogWindow& window, int id, std::u16string_view text) override {
    return scripted_.TextWidth(window, id, text);
  }
  UINT ShowPopupMenu(const zyvo::ui::MenuRequest& request) override { return scripted_.ShowPopupMenu(request); }
  std::optional<std::u16string> BrowseForFolder(const zyvo::ui::FolderBrowseRequest& request) override {
    return scripted_.BrowseForFolder(request);
  }
  void SetClipboardText(std::u16string_view text) override { scripted_.SetClipboardText(text); }
  std::optional<std::u16string> ClipboardText() override { return scripted_.ClipboardText(); }

 private:
  zyvo::ui::ScriptedBackend scripted_;
  Watch watch_;
  zyvo::ui::Backend* replaced_;
};

}  // namespace mivora::updates::testing
