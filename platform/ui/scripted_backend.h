// The back end whose user is a script (ui/ui_script.h): it binds each dialog
// to a dialog block of the script, delivers the block's actions as the user
// would, answers message boxes and records what happened (ui/ui_record.h).
//
// Delivery: a modal dialog's loop delivers its block's actions one by one,
// each after the previous one's handlers returned. An action after
// "after N reports" is delivered instead by the Nth call of
// DispatchOnePendingMessage counted from the previous action, which is how a
// click lands in the middle of a transfer; so are all actions of a modeless
// dialog, which has no loop (without "after", the next call delivers). A
// message box takes the next action of the block whose action is being
// delivered when that is an answer for it, else the first unused answer
// outside blocks that fits, else its default button answers. A dialog whose
// block runs out, or that has none, ends unanswered (IDCANCEL) as without a
// display.
//
// It serves the dialogs of one thread at a time, as a test or a program with
// one user-interface thread has them.
#pragma once

#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/shell_open.h"
#include "ui/backend.h"
#include "ui/ui_record.h"
#include "ui/ui_script.h"

namespace zyvo::ui {

class ZYVO_INTERNAL ScriptedBackend final : public Backend {
 public:
  // recordFile: where record lines are appended; empty for none. Replaces the
  // shell's opener for the process while it lives, so opens are recorded and
  // nothing is started.
  ScriptedBackend(ParsedScript script, std::string recordFile);
  ~ScriptedBackend() override;

  // What happened so far, with the dialogs that still exist as they are now.
  UiRecord Record() const;

  std::string_view name() const override { return "scripted"; }
  void WindowCreated(DialogWindow& window) override;
  void WindowChanged(DialogWindow& window, WindowAspect what) override;
  void ControlChanged(DialogWindow& window, int id, ControlAspect what) override;
  void Repaint(DialogWindow& window, int id) override;
  void WindowDestroyed(DialogWindow& window) override;
  void RunModalLoop(DialogWindow& window) override;
  bool DispatchOnePending() override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep(UINT type) override;
  void SetWaitCursor(bool shown) override;
  int TextWidth(const DialogWindow& window, int, std::u16string_view text) override {
    return EstimatedTextWidth(window, text);
  }
  // A menu takes a "choose" and the browser a "folder" as a box takes an
  // "answer"; without one the menu is dismissed and the browser cancelled.
  UINT ShowPopupMenu(const MenuRequest& request) override;
  std::optional<std::u16string> BrowseForFolder(const FolderBrowseRequest& request) override;
  void SetClipboardText(std::u16string_view text) override;
  std::optional<std::u16string> ClipboardText() override;

 private:
  struct Binding {
    DialogWindow* window;
    bool looked = false;                // whether a block was looked for yet
    const DialogBlock* block = nullptr;
    std::size_t next = 0;               // the block's next action
    int reports = 0;                    // pump calls since the last action
    std::size_t record;                 // index into the record's dialogs
  };

  Binding* Find(const DialogWindow& window);
  void Bind(Binding& binding);
  const ScriptAction* NextAction(const Binding& binding) const;
  bool Deliverable(const Binding& binding, const ScriptAction& action) const;
  void Deliver(Binding& binding, const ScriptAction& action);
  // Skips a reply that nothing took, with a note.
  void SkipReply(Binding& binding, const ScriptAction& action);
  // The reply of kind that fits: the next action of the block whose action
  // is being delivered, else the first unused one outside blocks; null for none.
  template <class Fits>
  const ScriptAction* TakeReply(ScriptAction::Kind kind, Fits fits);
  std::optional<int> ScriptedAnswer(const MessageBoxRequest& request, int& line);
  void Problem(int line, std::string message);
  // Runs change on the dialog's record under the record's lock.
  template <class Change>
  void Update(const Binding& binding, Change change);
  static void Snapshot(const DialogWindow& window, DialogRecord& record);
  void Append(const std::string& line);

  UiScript script_;
  std::vector<bool> blockUsed_;
  std::vector<bool> answerUsed_;
  std::vector<std::unique_ptr<Binding>> live_;  // in the order the windows were made
  std::vector<DialogWindow*> delivering_;      // windows whose action is being delivered, innermost last
  std::string recordFile_;
  shell::Opener previousOpener_;

  mutable std::mutex recordLock_;  // guards what follows, which opens may add from any thread
  UiRecord record_;
  std::optional<std::u16string> clipboard_;
};

}  // namespace zyvo::ui
