// The dialogs the framework's tests drive: a modal one made like a sign-in
// dialog and a modeless one made like a transfer progress dialog, both from
// the templates of ui_dialogs.rc in the resource library zyvo_test_ui_resources.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/utf.h"
#include "sign_in_test_dialog.h"
#include "ui/dialog.h"

namespace zyvo::ui::testing {

inline constexpr UINT kSignInDialog = 300;
inline constexpr UINT kTransferDialog = 301;
inline constexpr UINT kClip = 201;

enum SignInControl { kName = 220, kPasswordLabel = 229, kPassword = 221, kRememberName = 215, kForgetMe = 223,
                     kRememberPassword = 217, kSignIn = IDOK, kForgotPassword = 209 };
enum TransferControl { kHeadline = 243, kAnimation = 202, kBytes = 105, kBar = 104, kCancel = IDCANCEL };

// The loaded resource library; it stays loaded for the test program's life.
inline HMODULE TestResources() {
  static const HMODULE library = LoadTestResources("zyvo_test_ui_resources.so");
  return library;
}

// The sign-in dialog of the framework's tests, from this program's template.
class SignInDialog : public SignInTestDialog {
 public:
  SignInDialog()
      : SignInTestDialog({TestResources(), kSignInDialog, kName, kPasswordLabel, kPassword, kRememberName,
                          kRememberPassword, kForgetMe, kForgotPassword, u"Sign In to the Test Portal"}) {}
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
