/*
 * Plays a parsed script in the user's place and keeps a record of what the program shows and asks.
 * Each new window gets a binding and a record entry; its first modal loop or pump call looks for a
 * script block, whose actions are then delivered to the window one at a time. Handlers run inside
 * a delivery, so they can open further dialogs, pump messages or ask for replies before it
 * returns; the stack of windows being delivered to tells whose block answers. Finished events also
 * go to the record file as lines.
 */
#include "ui/scripted_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include "ui/box_buttons.h"

namespace zyvo::ui {
namespace {

bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != text.npos; }

// A template id in the selector decides alone. Otherwise the caption may match the present one or
// the one in the window's source, so a block still matches after the caption was changed.
bool Selects(const DialogSelector& selector, const DialogWindow& window) {
  if (selector.templateId) return selector.templateId == window.templateId();
  const char16_t* original = window.source().caption;
  return selector.caption == window.caption() || (original && selector.caption == original);
}

// What the record keeps of a password box's text: its length, as the box
// shows it, never the text itself.
std::u16string Masked(std::u16string_view text) { return std::u16string(text.size(), u'*'); }

std::u16string RecordedText(const ControlState& state) {
  return state.isPassword() ? Masked(state.text) : state.text;
}

// The script's line, with what it types into a password box masked.
std::string RecordedSource(const ScriptAction& action, const DialogWindow& window) {
  // The script's own line would hold the typed text, so the line is rebuilt: "abc" typed into
  // password box 5 is recorded as type 5 "***".
  if (action.kind != ScriptAction::Kind::Type) return action.source;
  const ControlState* target = window.control(action.controlId);
  if (!target || !target->isPassword()) return action.source;
  return "type " + std::to_string(action.controlId) + " \"" + std::string(action.text.size(), '*') + "\"";
}

// An answer without text fits any box; otherwise its text need only occur somewhere in the caption
// or the message.
bool Fits(const ScriptAction& answer, const MessageBoxRequest& request) {
  return answer.text.empty() || Contains(request.caption, answer.text) || Contains(request.text, answer.text);
}

// Gives one entry per item, so positions match the menu's: "-" for a separator, an empty string
// for an item without text.
std::vector<std::u16string> ItemTexts(const resources::MenuItem& popup) {
  std::vector<std::u16string> texts;
  for (std::uint32_t i = 0; i < popup.itemCount; ++i) {
    const resources::MenuItem& item = popup.items[i];
    texts.push_back((item.flags & resources::kMenuSeparator) ? u"-" : std::u16string(item.text ? item.text : u""));
  }
  return texts;
}

}  // namespace

// The two lists of flags take their sizes from script_, so script_ must stay declared before them.
// Moving script.script out leaves script.problems for the loop in the body, which can already
// write to the file because recordFile_ is set by then.
ScriptedBackend::ScriptedBackend(ParsedScript script, std::string recordFile)
    : script_(std::move(script.script)),
      blockUsed_(script_.dialogs.size(), false),
      answerUsed_(script_.answers.size(), false),
      recordFile_(std::move(recordFile)) {
  for (ScriptProblem& problem : script.problems) Problem(problem.line, std::move(problem.message));
  // The opener captures this and may run on any thread, so it holds the lock for the change to the
  // record and writes the file after releasing it.
  previousOpener_ = shell::ReplaceOpener([this](const std::string& target) {
    {
      std::lock_guard<std::mutex> guard(recordLock_);
      record_.opens.push_back(target);
    }
    Append(OpenRecordLine(target));
    return true;
  });
}

// The installed opener points to this object and must be gone before the members it uses are.
ScriptedBackend::~ScriptedBackend() { shell::ReplaceOpener(std::move(previousOpener_)); }

// The record is the user's own: a new file is readable by its owner only.
// Each line goes in one write, whole, after whatever others appended.
void ScriptedBackend::Append(const std::string& line) {
  if (recordFile_.empty()) return;
  const int file = open(recordFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // A file that can't be opened costs only the line; the record in memory doesn't depend on it.
  if (file < 0) return;
  const std::string whole = line + "\n";
  [[maybe_unused]] const ssize_t written = write(file, whole.data(), whole.size());
  close(file);
}

// Takes recordLock_ itself, and the mutex isn't recursive, so a caller must not hold it. The line
// is made first because the problem is then moved into the record.
void ScriptedBackend::Problem(int line, std::string message) {
  ScriptProblem problem{line, std::move(message)};
  Append(RecordLine(problem));
  std::lock_guard<std::mutex> guard(recordLock_);
  record_.problems.push_back(std::move(problem));
}

// change runs with recordLock_ held, so it must not call Update or Problem, which would lock it
// again. The binding holds an index and not a pointer, because record_.dialogs may reallocate when
// another window is created; entries are only appended, so the index stays right.
template <class Change>
void ScriptedBackend::Update(const Binding& binding, Change change) {
  std::lock_guard<std::mutex> guard(recordLock_);
  change(record_.dialogs[binding.record]);
}

// Copies the window's present state over the entry and builds its controls anew. What the entry
// gathers over time, such as its actions and change count, is left alone. The caller holds the
// lock.
void ScriptedBackend::Snapshot(const DialogWindow& window, DialogRecord& record) {
  record.caption = window.caption();
  record.centred = window.centred();
  record.topmost = window.topmost();
  record.foreground = window.foreground();
  record.icons = window.icons();
  record.resizable = window.resizable();
  record.size = window.size();
  record.resizing = window.resizing();
  record.result = window.ended() ? window.result() : 0;
  record.controls.clear();
  for (const ControlState& state : window.controls())
    record.controls.push_back(ControlRecord{state.id(), state.kind, RecordedText(state), state.enabled,
                                            state.visible, state.check, state.progress, state.animation.clip,
                                            state.animation.playing, state.link, state.rect, state.list,
                                            state.rich});
}

UiRecord ScriptedBackend::Record() const {
  std::lock_guard<std::mutex> guard(recordLock_);
  UiRecord record = record_;
  // Refreshes the copy only; the stored entry gets its final state in WindowDestroyed.
  for (const auto& binding : live_) Snapshot(*binding->window, record.dialogs[binding->record]);
  return record;
}

// Null for a window that has no binding, such as one already destroyed; the callers take that as
// nothing to do.
ScriptedBackend::Binding* ScriptedBackend::Find(const DialogWindow& window) {
  for (const auto& binding : live_)
    if (binding->window == &window) return binding.get();
  return nullptr;
}

void ScriptedBackend::WindowCreated(DialogWindow& window) {
  DialogRecord record;
  record.templateId = window.templateId();
  record.caption = window.caption();
  record.modal = window.modal();
  record.open = true;
  std::size_t index;
  {
    std::lock_guard<std::mutex> guard(recordLock_);
    // Index and entry are made under one lock, so no other entry can come between them.
    index = record_.dialogs.size();
    record_.dialogs.push_back(std::move(record));
  }
  // Each binding is allocated on its own, so references held by an outer loop or delivery stay
  // valid when a handler creates windows and live_ grows.
  live_.push_back(std::make_unique<Binding>(Binding{&window, false, nullptr, 0, 0, index}));
}

void ScriptedBackend::WindowChanged(DialogWindow& window, WindowAspect what) {
  if (Binding* binding = Find(window))
    Update(*binding, [&](DialogRecord& record) {
      ++record.changes;
      // Set once and not cleared when the window is hidden again: the record tells whether it was
      // ever shown.
      if (what == WindowAspect::Visibility && window.visible()) record.shown = true;
    });
}

void ScriptedBackend::ControlChanged(DialogWindow& window, int, ControlAspect) {
  if (Binding* binding = Find(window)) Update(*binding, [](DialogRecord& record) { ++record.changes; });
}

void ScriptedBackend::Repaint(DialogWindow& window, int) {
  if (Binding* binding = Find(window)) Update(*binding, [](DialogRecord& record) { ++record.changes; });
}

void ScriptedBackend::WindowDestroyed(DialogWindow& window) {
  Binding* binding = Find(window);
  if (!binding) return;
  std::string line;
  // The last chance to read the window. The line is made from the finished entry under the lock
  // and written after it.
  Update(*binding, [&](DialogRecord& record) {
    Snapshot(window, record);
    record.open = false;
    line = RecordLine(record);
  });
  Append(line);
  // Frees the binding. Callers further up the stack, such as Deliver, must not touch theirs once
  // handlers may have led here.
  std::erase_if(live_, [&](const auto& live) { return live.get() == binding; });
}

// Looks once per window, at its first loop or pump call, so a caption set before then counts and a
// later change doesn't. A block serves one window: of two blocks for the same dialog, the first
// goes to its first opening and the second to the next.
void ScriptedBackend::Bind(Binding& binding) {
  if (binding.looked) return;
  binding.looked = true;
  for (std::size_t i = 0; i < script_.dialogs.size(); ++i) {
    if (blockUsed_[i] || !Selects(script_.dialogs[i].selector, *binding.window)) continue;
    blockUsed_[i] = true;
    binding.block = &script_.dialogs[i];
    Update(binding, [&](DialogRecord& record) { record.scriptLine = binding.block->line; });
    return;
  }
}

// Null both without a block and at a block's end; RunModalLoop tells the two apart by
// binding.block.
const ScriptAction* ScriptedBackend::NextAction(const Binding& binding) const {
  if (!binding.block || binding.next >= binding.block->actions.size()) return nullptr;
  return &binding.block->actions[binding.next];
}

// Decides for the pump only. A modal dialog's action without a count is left to its loop, while a
// modeless one's counts as 1. With "after 3 reports", the third pump call since the last delivered
// action delivers it.
bool ScriptedBackend::Deliverable(const Binding& binding, const ScriptAction& action) const {
  if (binding.window->modal()) return action.afterReports > 0 && binding.reports >= action.afterReports;
  return binding.reports >= std::max(1, action.afterReports);
}

void ScriptedBackend::Deliver(Binding& binding, const ScriptAction& action) {
  // Both are advanced before any handler runs: a handler that pumps messages or opens a box reads
  // this binding, and would otherwise meet the same action again.
  ++binding.next;
  binding.reports = 0;
  std::size_t index = 0;
  Update(binding, [&](DialogRecord& record) {
    index = record.actions.size();
    // Entered before delivery so that it stands ahead of the replies its handlers take. The
    // outcome is corrected below if the window refuses.
    record.actions.push_back(ActionRecord{action.line, RecordedSource(action, *binding.window), "delivered"});
  });
  // Copied because a handler may destroy the window and with it the binding; after the switch only
  // locals and members are used.
  const std::size_t recordIndex = binding.record;
  DialogWindow& window = *binding.window;
  std::shared_ptr<DialogWindow> keep = window.shared_from_this();
  delivering_.push_back(&window);
  InputResult result = InputResult::Delivered;
  switch (action.kind) {
    case ScriptAction::Kind::Type: result = window.Type(action.controlId, action.text); break;
    case ScriptAction::Kind::Click: result = window.Click(action.controlId); break;
    case ScriptAction::Kind::Escape: result = window.PressEscape(); break;
    case ScriptAction::Kind::Enter: result = window.PressEnter(); break;
    case ScriptAction::Kind::Close: result = window.PressCloseBox(); break;
    case ScriptAction::Kind::Check: result = window.ToggleListCheck(action.controlId, action.item); break;
    case ScriptAction::Kind::Select: result = window.SelectListItems(action.controlId, {action.item}); break;
    case ScriptAction::Kind::RightClick: result = window.RightClick(action.controlId); break;
    case ScriptAction::Kind::ClickLink: result = window.ClickLink(action.controlId, action.item); break;
    case ScriptAction::Kind::Resize: result = window.Resize(DialogSize{action.width, action.height}); break;
    // Both callers send replies to SkipReply, so none is delivered to a window.
    case ScriptAction::Kind::Answer:
    case ScriptAction::Kind::Choose:
    case ScriptAction::Kind::Folder: break;
  }
  delivering_.pop_back();
  // A refusal comes before any handler runs, so the record is still the dialog's.
  if (result != InputResult::Delivered) {
    std::lock_guard<std::mutex> guard(recordLock_);
    record_.dialogs[recordIndex].actions[index].outcome = InputResultName(result);
  }
}

// Leaves binding.reports as it is, so a skipped reply doesn't restart the count for the action
// after it.
void ScriptedBackend::SkipReply(Binding& binding, const ScriptAction& action) {
  ++binding.next;
  const char* outcome = action.kind == ScriptAction::Kind::Answer   ? "no message box"
                        : action.kind == ScriptAction::Kind::Choose ? "no menu"
                                                                    : "no folder browser";
  Update(binding, [&](DialogRecord& record) {
    record.actions.push_back(ActionRecord{action.line, action.source, outcome});
  });
}

void ScriptedBackend::RunModalLoop(DialogWindow& window) {
  Binding* binding = Find(window);
  if (!binding) return window.EndUnanswered();
  Bind(*binding);
  // A destroyed window has lost its binding, so this test must come before each use of binding.
  while (!window.ended() && !window.destroyed()) {
    // Read anew each time round, because handlers of the last delivery may have taken replies or,
    // through the pump, further actions.
    const ScriptAction* action = NextAction(*binding);
    std::string ending;
    if (!action)
      ending = binding->block ? "script ran out" : "no script";
    else if (action->isReply()) {
      SkipReply(*binding, *action);
      continue;
    } else if (action->afterReports > 0)
      ending = "waits for reports";
    if (!ending.empty()) {
      Update(*binding, [&](DialogRecord& record) { record.ending = ending; });
      return window.EndUnanswered();
    }
    Deliver(*binding, *action);
  }
}

bool ScriptedBackend::DispatchOnePending() {
  const std::thread::id thread = std::this_thread::get_id();
  std::vector<Binding*> candidates;
  for (const auto& binding : live_)
    if (binding->window->thread() == thread) {
      // The call counts for each window of the thread, also for those that get no action from it.
      ++binding->reports;
      candidates.push_back(binding.get());
    }
  // The newest window first: it stands over the others.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    Binding& binding = **it;
    if (binding.window->ended() || binding.window->destroyed()) continue;
    Bind(binding);
    const ScriptAction* action = NextAction(binding);
    // A modal dialog's reply stays in place: a box opened by the handlers now running may still
    // take it, and otherwise the modal loop skips it.
    while (action && action->isReply() && !binding.window->modal()) {
      SkipReply(binding, *action);
      action = NextAction(binding);
    }
    if (action && !action->isReply() && Deliverable(binding, *action)) {
      // Returns right after the delivery, since handlers may have destroyed windows and left stale
      // pointers in candidates.
      Deliver(binding, *action);
      return true;
    }
  }
  return false;
}

template <class Fits>
const ScriptAction* ScriptedBackend::TakeReply(ScriptAction::Kind kind, Fits fits) {
  // Only the innermost delivery counts, and only its block's very next action. A reply that
  // doesn't fit stays there and the answers outside blocks are tried, as they are when that window
  // is already destroyed.
  if (!delivering_.empty())
    if (Binding* binding = Find(*delivering_.back())) {
      const ScriptAction* next = NextAction(*binding);
      if (next && next->kind == kind && fits(*next)) {
        ++binding->next;
        Update(*binding, [&](DialogRecord& record) {
          record.actions.push_back(ActionRecord{next->line, next->source, "answered"});
        });
        return next;
      }
    }
  for (std::size_t i = 0; i < script_.answers.size(); ++i)
    if (!answerUsed_[i] && script_.answers[i].kind == kind && fits(script_.answers[i])) {
      // Used up by being taken, even if ScriptedAnswer then finds that the box lacks the button.
      // The pointer stays valid because script_ isn't changed after construction.
      answerUsed_[i] = true;
      return &script_.answers[i];
    }
  return nullptr;
}

std::optional<int> ScriptedBackend::ScriptedAnswer(const MessageBoxRequest& request, int& line) {
  const ScriptAction* answer =
      TakeReply(ScriptAction::Kind::Answer, [&](const ScriptAction& reply) { return Fits(reply, request); });
  if (!answer) return std::nullopt;
  // Set before the checks so that a problem can name the script's line; ShowMessageBox clears it
  // again when no answer comes back.
  line = answer->line;
  if (answer->answerEscape) {
    if (std::optional<int> escape = EscapeAnswer(request.flags)) return escape;
    Problem(line, "Escape does not answer this box");
    return std::nullopt;
  }
  if (!HasButton(request.flags, answer->answer)) {
    Problem(line, AnswerName(answer->answer) + " is not a button of this box");
    return std::nullopt;
  }
  return answer->answer;
}

int ScriptedBackend::ShowMessageBox(const MessageBoxRequest& request) {
  int line = 0;
  std::optional<int> answer = ScriptedAnswer(request, line);
  // A line of 0 marks a box that its default button answered, also when the script had a reply
  // that couldn't be used.
  if (!answer) line = 0;
  MessageBoxRecord box{request.owner ? request.owner->templateId() : 0u, std::u16string(request.caption),
                       std::u16string(request.text), request.flags, answer.value_or(DefaultButton(request.flags)),
                       line};
  Append(RecordLine(box));
  std::lock_guard<std::mutex> guard(recordLock_);
  record_.messageBoxes.push_back(std::move(box));
  // Read while the lock is still held, so the last entry is this box; box itself has been moved
  // from.
  return record_.messageBoxes.back().answer;
}

void ScriptedBackend::Beep(UINT type) {
  Append(BeepRecordLine(type));
  std::lock_guard<std::mutex> guard(recordLock_);
  record_.beeps.push_back(type);
}

UINT ScriptedBackend::ShowPopupMenu(const MenuRequest& request) {
  MenuRecord menu{request.owner ? request.owner->templateId() : 0u, request.menuId, ItemTexts(request.popup)};
  if (const ScriptAction* choice = TakeReply(ScriptAction::Kind::Choose, [](const ScriptAction&) { return true; })) {
    menu.scriptLine = choice->line;
    // Command 0 dismisses the menu and needs no matching item. Any other command must exist in it,
    // or a problem is noted and the choice isn't applied.
    if (choice->command == 0 || MenuHasCommand(request.popup, choice->command))
      menu.command = choice->command;
    else
      Problem(choice->line, "the menu has no command " + std::to_string(choice->command) + " to choose");
  }
  Append(RecordLine(menu));
  std::lock_guard<std::mutex> guard(recordLock_);
  record_.menus.push_back(std::move(menu));
  return record_.menus.back().command;
}

std::optional<std::u16string> ScriptedBackend::BrowseForFolder(const FolderBrowseRequest& request) {
  FolderBrowseRecord browse{request.owner ? request.owner->templateId() : 0u, std::u16string(request.title),
                            request.flags, std::u16string(request.initialFolder), std::nullopt, 0};
  if (const ScriptAction* reply = TakeReply(ScriptAction::Kind::Folder, [](const ScriptAction&) { return true; })) {
    browse.scriptLine = reply->line;
    // A scripted cancel leaves chosen empty, as no reply does, but the record still names its
    // line.
    if (!reply->cancel) browse.chosen = reply->text;
  }
  Append(RecordLine(browse));
  std::lock_guard<std::mutex> guard(recordLock_);
  // Copied, not moved, since chosen is returned below.
  record_.folderBrowsers.push_back(browse);
  return browse.chosen;
}

void ScriptedBackend::SetClipboardText(std::u16string_view text) {
  Append(ClipboardRecordLine(text));
  std::lock_guard<std::mutex> guard(recordLock_);
  // Stays within this object: clipboard_ holds the latest text for ClipboardText, while the record
  // keeps each one set.
  clipboard_ = std::u16string(text);
  record_.clipboard.push_back(*clipboard_);
}

std::optional<std::u16string> ScriptedBackend::ClipboardText() {
  std::lock_guard<std::mutex> guard(recordLock_);
  return clipboard_;
}

void ScriptedBackend::SetWaitCursor(bool shown) {
  // Counts how often the cursor is shown; hiding it leaves no trace.
  if (!shown) return;
  std::lock_guard<std::mutex> guard(recordLock_);
  ++record_.waitCursors;
}

}  // namespace zyvo::ui
