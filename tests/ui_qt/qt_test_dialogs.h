// The dialogs the Qt back end's tests show, from the templates of
// qt_dialogs.rc in the resource library zyvo_test_qt_resources.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "build_paths.h"
#include "runtime/utf.h"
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

inline const char16_t* kResetAddress = u"https://accounts.example.test/reset";

// The loaded resource library; it stays loaded for the test program's life.
inline HMODULE TestResources() {
  static void* library =
      dlopen(zyvo::testing::BuildLibrary("zyvo_test_qt_resources.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  return reinterpret_cast<HMODULE>(library);
}

// Signs in when the password is "right"; otherwise a "Sign On Failure" box
// and the dialog stays. The name enables the rest; "(Forget Me)" clears it.
class SignInDialog : public Dialog {
 public:
  int failedAttempts = 0;
  int forgetMeClicks = 0;
  int nameChanges = 0;
  std::u16string name, password;

  int Run(HWND parent = nullptr) { return DoModal(TestResources(), kSignInDialog, parent); }

 protected:
  bool OnInitDialog() override {
    CenterWindow();
    MakeHyperlink(kForgetMe, LinkOptions{LinkOptions::Action::NotifyDialog, u"", false, false});
    MakeHyperlink(kForgotPassword, LinkOptions{LinkOptions::Action::OpenAddress, kResetAddress});
    SetCaption(u"Sign In to the Qt Portal");
    NameChanged();
    return true;
  }

  void OnCommand(int id, int notification) override {
    if (id == kName && notification == EN_CHANGE) return NameChanged();
    if (id == kPassword && notification == EN_CHANGE) return UpdateSignIn();
    if (id == kRememberName && notification == BN_CLICKED && Check(kRememberName) == BST_UNCHECKED)
      return (void)SetCheck(kRememberPassword, BST_UNCHECKED);
    if (id == kSignIn && notification == BN_CLICKED) return SignIn();
    if (id == kCancel && notification == BN_CLICKED) EndDialog(IDCANCEL);
  }

  void OnNotify(const Notification& notification) override {
    if (notification.controlId != kForgetMe || notification.code != NM_CLICK) return;
    ++forgetMeClicks;
    SetItemText(kName, u"");
  }

  void OnDestroy() override {
    name = ItemText(kName);
    password = ItemText(kPassword);
  }

 private:
  void NameChanged() {
    ++nameChanges;
    const bool named = !ItemText(kName).empty();
    ShowItem(kForgetMe, named);
    EnableItem(kPassword, named);
    EnableItem(kRememberName, named);
    UpdateSignIn();
  }

  void UpdateSignIn() { EnableItem(kSignIn, !ItemText(kName).empty() && !ItemText(kPassword).empty()); }

  void SignIn() {
    if (ItemText(kPassword) == u"right") return EndDialog(IDOK);
    ++failedAttempts;
    MessageBox(handle(), u"The password is wrong.", u"Sign On Failure", MB_ICONEXCLAMATION);
  }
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
