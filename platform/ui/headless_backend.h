// The back end without a display: nobody can answer, so nothing waits. A
// modal dialog ends with IDCANCEL as soon as its loop would start, a box
// writes its caption and text to standard error and answers with its default
// button, and there is never a pending message.
#pragma once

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
};

}  // namespace zyvo::ui
