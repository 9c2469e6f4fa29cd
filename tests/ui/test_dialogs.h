// The dialogs the framework's tests drive: a modal one made like a sign-in
// dialog and a modeless one made like a transfer progress dialog, both from
// the templates of ui_dialogs.rc in the resource library zyvo_test_ui_resources.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "build_paths.h"
#include "runtime/utf.h"
#include "ui/dialog.h"

namespace zyvo::ui::testing {

inline constexpr UINT kSignInDialog = 300;
inline constexpr UINT kTransferDialog = 301;
inline constexpr UINT kClip = 201;

enum SignInControl { kName = 220, kPasswordLabel = 229, kPassword = 221, kRememberName = 215, kForgetMe = 223,
                     kRememberPassword = 217, kSignIn = IDOK, kForgotPassword = 209 };
enum TransferControl { kHeadline = 243, kAnimation = 202, kBytes = 105, kBar = 104, kCancel = IDCANCEL };

inline const char16_t* kResetAddress = u"https://accounts.example.test/reset";

// The loaded resource library; it stays loaded for the test program's life.
inline HMODULE TestResources() {
  static void* library =
      dlopen(zyvo::testing::BuildLibrary("zyvo_test_ui_resources.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  return reinterpret_cast<HMODULE>(library);
}

// Signs in when the password is "right"; otherwise a "Sign On Failure" box
// and the dialog stays open. Escape and the close box cancel.
class SignInDialog : public Dialog {
 public:
  std::u16string remembered;
  int forgetMeClicks = 0;
  int failedAttempts = 0;

  int Run(HWND parent = nullptr) { return DoModal(TestResources(), kSignInDialog, parent); }

 protected:
  bool OnInitDialog() override {
    CenterWindow();
    MakeHyperlink(kForgetMe, LinkOptions{LinkOptions::Action::NotifyDialog, u"", false, false});
    MakeHyperlink(kForgotPassword, LinkOptions{LinkOptions::Action::OpenAddress, kResetAddress});
    SetItemText(kName, remembered);  // runs the change rules
    SetCaption(u"Sign In to the Test Portal");
    SetTopmost(true);
    SetForegroundWindow();
    return true;
  }

  void OnCommand(int id, int notification) override {
    if (id == kName && notification == EN_CHANGE) return NameChanged();
    if (id == kPassword && notification == EN_CHANGE) return UpdateSignIn();
    if (id == kRememberName && notification == BN_CLICKED && Check(kRememberName) == BST_UNCHECKED)
      return (void)SetCheck(kRememberPassword, BST_UNCHECKED);
    if (id == kSignIn && notification == BN_CLICKED) return SignIn();
    if (id == IDCANCEL && notification == BN_CLICKED) EndDialog(IDCANCEL);
  }

  void OnNotify(const Notification& notification) override {
    if (notification.controlId != kForgetMe || notification.code != NM_CLICK) return;
    ++forgetMeClicks;
    SetItemText(kName, u"");
  }

 private:
  void NameChanged() {
    const bool named = !ItemText(kName).empty();
    if (!named) {
      SetItemText(kPassword, u"");
      SetCheck(kRememberName, BST_UNCHECKED);
    }
    ShowItem(kForgetMe, named);
    EnableItem(kPassword, named);
    EnableItem(kRememberName, named);
    UpdateSignIn();
  }

  void UpdateSignIn() { EnableItem(kSignIn, !ItemText(kName).empty() && !ItemText(kPassword).empty()); }

  void SignIn() {
    WaitCursor wait;
    EnableItem(kPasswordLabel, false);
    const bool right = ItemText(kPassword, 2048) == u"right";
    EnableItem(kPasswordLabel, true);
    wait.Restore();
    if (right) return EndDialog(IDOK);
    ++failedAttempts;
    MessageBox(handle(), u"The password is wrong.", u"Sign On Failure", MB_ICONEXCLAMATION);
  }
};

// Shows progress of a transfer of known size; the Cancel button only asks
// for cancellation, which the next Update answers.
class TransferDialog : public Dialog {
 public:
  bool cancelRequested = false;

  bool Start(int total, HWND parent = nullptr) {
    if (!Create(TestResources(), kTransferDialog, parent)) return false;
    SetProgressRange(kBar, 0, total);
    SetProgressStep(kBar, 512);
    ShowWindow(true);
    return true;
  }

  bool Update(int done) {
    if (cancelRequested) return false;
    SetProgressPosition(kBar, done);
    SetItemText(kBytes, u"Processed " + Utf8ToUtf16(std::to_string(done)));
    RedrawItem(kBytes);
    return true;
  }

 protected:
  bool OnInitDialog() override {
    CenterWindow();
    OpenAnimation(kAnimation, TestResources(), kClip);
    PlayAnimation(kAnimation, 0, -1, -1);
    return true;
  }

  void OnCommand(int id, int notification) override {
    if (id == kCancel && notification == BN_CLICKED) cancelRequested = true;
  }
};

// A transfer loop of the usual shape: one progress report per step, each
// followed by taking at most one pending message. Returns the number of
// reports made before the dialog answered that the transfer should stop
// (steps when it never did); dispatched counts the messages taken.
inline int RunTransfer(TransferDialog& dialog, int steps, int& dispatched) {
  dispatched = 0;
  for (int report = 1; report <= steps; ++report) {
    if (!dialog.Update(report * 100)) return report - 1;
    if (DispatchOnePendingMessage()) ++dispatched;
  }
  return steps;
}

}  // namespace zyvo::ui::testing
