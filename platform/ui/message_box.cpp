/*
 * Forwards each call to the current back end; nested wait cursors are counted, so only the
 * outermost change reaches it.
 */
#include "ui/message_box.h"

#include "ui/backend.h"

namespace zyvo::ui {
namespace {

// One count per thread: a WaitCursor must be restored on the thread that made it.
thread_local int waitCursors = 0;

}  // namespace

int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags) {
  DialogWindow* window = WindowFromHandle(owner);
  if (window && window->destroyed()) window = nullptr;
  ModalOwner disabled(window);
  return CurrentBackend().ShowMessageBox(MessageBoxRequest{window, text, caption, flags});
}

BOOL MessageBeep(UINT type) {
  CurrentBackend().Beep(type);
  return TRUE;
}

WaitCursor::WaitCursor() : shown_(true) {
  if (waitCursors++ == 0) CurrentBackend().SetWaitCursor(true);
}

WaitCursor::~WaitCursor() { Restore(); }

void WaitCursor::Restore() {
  if (!shown_) return;
  // Cleared first, so the destructor after an explicit Restore does not count down twice.
  shown_ = false;
  if (--waitCursors == 0) CurrentBackend().SetWaitCursor(false);
}

bool DispatchOnePendingMessage() { return CurrentBackend().DispatchOnePending(); }

}  // namespace zyvo::ui
