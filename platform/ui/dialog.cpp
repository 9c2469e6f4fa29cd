// The life of a dialog's window: making it, the modal loop, ending and
// destroying it, and the window-wide operations.
#include "ui/dialog.h"

#include "resources/resources.h"
#include "ui/window_registry.h"
#include "ui/window_styles.h"

namespace zyvo::ui {

Dialog::Dialog() = default;

// The derived part is already gone here, so the OnDestroy that runs is Dialog's empty one. A class
// that needs its own override called must have its window destroyed earlier.
Dialog::~Dialog() { DestroyWindow(); }

HWND Dialog::handle() const { return window_ ? window_->handle() : nullptr; }

// Refuses a second window while one exists. The back end hears of the window before the callers
// run OnInitDialog, so changes made there reach a window it knows.
bool Dialog::MakeWindow(const resources::DialogTemplate& source, HMODULE module, HWND parent, bool modal) {
  if (window_) return false;
  window_ = std::make_shared<DialogWindow>(*this, source, module, WindowFromHandle(parent), modal);
  CurrentBackend().WindowCreated(*window_);
  return true;
}

int Dialog::DoModal(HMODULE module, UINT templateId, HWND parent) {
  const resources::DialogTemplate* source = resources::FindDialogTemplate(module, templateId);
  if (!source) return -1;
  return DoModal(*source, module, parent);
}

int Dialog::DoModal(const resources::DialogTemplate& source, HWND parent) { return DoModal(source, nullptr, parent); }

int Dialog::DoModal(const resources::DialogTemplate& source, HMODULE module, HWND parent) {
  if (!MakeWindow(source, module, parent, true)) return -1;
  // A handler may call DestroyWindow, which empties window_; this copy keeps the window alive so
  // that its flags and result can still be read.
  std::shared_ptr<DialogWindow> window = window_;
  int result = 0;
  {
    ModalOwner disabled(window->owner());
    OnInitDialog();
    // OnInitDialog may already have ended or destroyed the dialog; then it is never shown and no
    // loop runs.
    if (!window->ended_ && !window->destroyed_) {
      ShowWindow(true);
      CurrentBackend().RunModalLoop(*window);
    }
    result = window->result_;
    DestroyWindow();
  }
  return result;
}

bool Dialog::Create(HMODULE module, UINT templateId, HWND parent) {
  const resources::DialogTemplate* source = resources::FindDialogTemplate(module, templateId);
  return source && Create(*source, module, parent);
}

bool Dialog::Create(const resources::DialogTemplate& source, HWND parent) { return Create(source, nullptr, parent); }

bool Dialog::Create(const resources::DialogTemplate& source, HMODULE module, HWND parent) {
  if (!MakeWindow(source, module, parent, false)) return false;
  std::shared_ptr<DialogWindow> window = window_;
  OnInitDialog();
  // OnInitDialog may have destroyed the window; Create still returns true then.
  if ((source.style & WS_VISIBLE) && !window->destroyed_) ShowWindow(true);
  return true;
}

void Dialog::DestroyWindow() {
  if (!window_ || window_->destroyed_) return;
  // Set before OnDestroy, so that a DestroyWindow call from that handler returns at once instead
  // of recursing.
  window_->destroyed_ = true;
  OnDestroy();  // may still read the controls
  // From here handle() is null and the dialog's window functions do nothing, while the local
  // pointer keeps the window for the steps below.
  std::shared_ptr<DialogWindow> window = std::move(window_);
  window->visible_ = false;
  UnregisterWindow(*window);
  CurrentBackend().WindowDestroyed(*window);
  window->view_.reset();
  window->handler_ = nullptr;
}

// Only records the result and hides the window; the modal loop stops once it sees ended_. If
// called twice, the later result wins.
void Dialog::EndDialog(int result) {
  if (!window_) return;
  if (window_->modal_) {
    window_->ended_ = true;
    window_->result_ = result;
  }
  ShowWindow(false);
}

void Dialog::Changed(WindowAspect what) {
  if (window_) CurrentBackend().WindowChanged(*window_, what);
}

void Dialog::SetCaption(std::u16string_view caption) {
  if (!window_ || window_->caption_ == caption) return;
  window_->caption_ = caption;
  Changed(WindowAspect::Caption);
}

std::u16string Dialog::Caption() const { return window_ ? window_->caption_ : std::u16string(); }

void Dialog::ShowWindow(bool show) {
  if (!window_ || window_->visible_ == show) return;
  // The state changes before the back end is told, since it shows what the window holds.
  window_->visible_ = show;
  if (show)
    Activate(*window_);
  else
    Deactivate(*window_);
  Changed(WindowAspect::Visibility);
}

void Dialog::CenterWindow() {
  if (!window_) return;
  // No test for an unchanged value here: a repeated call asks for centring again.
  window_->centred_ = true;
  Changed(WindowAspect::Position);
}

void Dialog::SetTopmost(bool topmost) {
  if (!window_ || window_->topmost_ == topmost) return;
  window_->topmost_ = topmost;
  Changed(WindowAspect::Topmost);
}

void Dialog::SetForegroundWindow() {
  if (!window_) return;
  window_->foreground_ = true;
  // A hidden window is not activated now; ShowWindow(true) does that when it appears.
  if (window_->visible_) Activate(*window_);
  Changed(WindowAspect::Foreground);
}

void Dialog::UpdateWindow() {
  if (window_) CurrentBackend().Repaint(*window_, 0);
}

void Dialog::RemoveWindowIcons() {
  if (!window_ || !window_->icons_) return;
  window_->icons_ = false;
  Changed(WindowAspect::Icons);
}

bool Dialog::SetUpResizing(ResizeSetup setup) {
  if (!window_ || !window_->resizable()) return false;
  window_->resizing_ = std::move(setup);
  Changed(WindowAspect::Resizing);
  return true;
}

void Dialog::OnSysCommand(UINT command) {
  if (command == SC_CLOSE) OnClose();
}

// Closes nothing by itself. The window goes only if the dialog's OnCommand answers IDCANCEL with
// EndDialog or DestroyWindow; the base OnCommand ignores it.
void Dialog::OnClose() {
  const ControlState* cancel = Control(IDCANCEL);
  if (cancel && !cancel->enabled) return;
  OnCommand(IDCANCEL, BN_CLICKED);
}

}  // namespace zyvo::ui
