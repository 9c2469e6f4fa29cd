// The dialogs the Qt back end's tests show, from the templates of
// qt_dialogs.rc in the resource library zyvo_test_qt_resources.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/utf.h"
#include "sign_in_test_dialog.h"
#include "ui/dialog.h"

namespace zyvo::ui::testing {

inline constexpr UINT kSignInDialog = 500;
inline constexpr UINT kTransferDialog = 501;
inline constexpr UINT kEveryKindDialog = 502;
inline constexpr UINT kDetailsDialog = 503;  // tests/support/details_dialog.h
inline constexpr UINT kClip = 700;

enum SignInControl {
  kIcon = 510, kNameLabel = 511, kName = 512, kPasswordLabel = 513, kPassword = 514, kRememberName = 515,
  kRememberPassword = 516, kForgetMe = 517, kForgotPassword = 518, kHiddenWords = 519, kNarrowLetters = 520,
  kWideLetters = 521, kSignIn = IDOK, kCancel = IDCANCEL
};
enum TransferControl { kHeadline = 243, kAnimation = 202, kBytes = 105, kBar = 104, kCancelTransfer = IDCANCEL };
enum EveryKindControl {
  kGroup = 530, kRadioOne = 531, kRadioTwo = 532, kNotes = 533, kList = 534, kRichText = 535, kCentred = 536,
  kRight = 537, kNotifying = 538, kPicker = 539, kReadOnly = 540
};

// The loaded resource library; it stays loaded for the test program's life.
inline HMODULE TestResources() {
  static const HMODULE library = LoadTestResources("zyvo_test_qt_resources.so");
  return library;
}

// The sign-in dialog of the framework's tests, from this program's template.
class SignInDialog : public SignInTestDialog {
 public:
  SignInDialog()
      : SignInTestDialog({TestResources(), kSignInDialog, kName, kPasswordLabel, kPassword, kRememberName,
                          kRememberPassword, kForgetMe, kForgotPassword, u"Sign In to the Qt Portal"}) {}
};

// A modeless dialog that shows a transfer's progress; Cancel only asks the
// transfer to stop.
class TransferDialog : public Dialog {
 public:
  int cancelClicks = 0;

  bool Start(int total) {
    if (!Create(TestResources(), kTransferDialog, nullptr)) return false;
    SetProgressRange(kBar, 0, total);
    ShowWindow(true);
    return true;
  }

  void Update(int done) {
    SetProgressPosition(kBar, done);
    SetItemText(kBytes, u"Processed " + Utf8ToUtf16(std::to_string(done)) + u" Bytes");
    RedrawItem(kBytes);
  }

 protected:
  bool OnInitDialog() override {
    CenterWindow();
    OpenAnimation(kAnimation, TestResources(), kClip);
    return true;
  }

  void OnCommand(int id, int notification) override {
    if (id == kCancelTransfer && notification == BN_CLICKED) ++cancelClicks;
  }
};

// A modeless dialog of every other kind of control, shown as it is made.
class EveryKindDialog : public Dialog {
 public:
  bool Open() {
    if (!Create(TestResources(), kEveryKindDialog, nullptr)) return false;
    ShowWindow(true);
    return true;
  }
};

}  // namespace zyvo::ui::testing
