// The dialog the dialog framework's back ends are tested with, made like a
// sign-in dialog. Signs in when the password is "right"; otherwise a "Sign On
// Failure" box, and the dialog stays open. The name enables the rest, and
// emptying it clears the password and "Remember my name"; "(Forget Me)"
// empties it. Escape and the close box cancel. The template and its
// controls' identifiers come from each test program's resource script.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "build_paths.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace zyvo::ui::testing {

// A resource library of the build, loaded for the rest of the program's life.
inline HMODULE LoadTestResources(const std::string& file) {
  void* library = dlopen(zyvo::testing::BuildLibrary(file).c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  return reinterpret_cast<HMODULE>(library);
}

inline const char16_t* kResetAddress = u"https://accounts.example.test/reset";

struct SignInTemplate {
  HMODULE resources;
  UINT dialog;
  int name, passwordLabel, password, rememberName, rememberPassword, forgetMe, forgotPassword;
  const char16_t* caption;
};

class SignInTestDialog : public Dialog {
 public:
  explicit SignInTestDialog(const SignInTemplate& ids) : ids_(ids) {}

  std::u16string remembered;      // the name shown at the start
  std::u16string name, password;  // the entries when the dialog ended
  int forgetMeClicks = 0;
  int failedAttempts = 0;

  int Run(HWND parent = nullptr) { return DoModal(ids_.resources, ids_.dialog, parent); }

 protected:
  bool OnInitDialog() override {
    CenterWindow();
    MakeHyperlink(ids_.forgetMe, LinkOptions{LinkOptions::Action::NotifyDialog, u"", false, false});
    MakeHyperlink(ids_.forgotPassword, LinkOptions{LinkOptions::Action::OpenAddress, kResetAddress});
    SetItemText(ids_.name, remembered);
    NameChanged();
    SetCaption(ids_.caption);
    SetTopmost(true);
    SetForegroundWindow();
    return true;
  }

  void OnCommand(int id, int notification) override {
    if (id == ids_.name && notification == EN_CHANGE) return NameChanged();
    if (id == ids_.password && notification == EN_CHANGE) return UpdateSignIn();
    if (id == ids_.rememberName && notification == BN_CLICKED && Check(ids_.rememberName) == BST_UNCHECKED)
      return (void)SetCheck(ids_.rememberPassword, BST_UNCHECKED);
    if (id == IDOK && notification == BN_CLICKED) return SignIn();
    if (id == IDCANCEL && notification == BN_CLICKED) EndDialog(IDCANCEL);
  }

  void OnNotify(const Notification& notification) override {
    if (notification.controlId != ids_.forgetMe || notification.code != NM_CLICK) return;
    ++forgetMeClicks;
    SetItemText(ids_.name, u"");
  }

  void OnDestroy() override {
    name = ItemText(ids_.name);
    password = ItemText(ids_.password);
  }

 private:
  void NameChanged() {
    const bool named = !ItemText(ids_.name).empty();
    if (!named) {
      SetItemText(ids_.password, u"");
      SetCheck(ids_.rememberName, BST_UNCHECKED);
    }
    ShowItem(ids_.forgetMe, named);
    EnableItem(ids_.password, named);
    EnableItem(ids_.rememberName, named);
    UpdateSignIn();
  }

  void UpdateSignIn() { EnableItem(IDOK, !ItemText(ids_.name).empty() && !ItemText(ids_.password).empty()); }

  void SignIn() {
    WaitCursor wait;
    EnableItem(ids_.passwordLabel, false);
    const bool right = ItemText(ids_.password, 2048) == u"right";
    EnableItem(ids_.passwordLabel, true);
    wait.Restore();
    if (right) return EndDialog(IDOK);
    ++failedAttempts;
    MessageBox(handle(), u"The password is wrong.", u"Sign On Failure", MB_ICONEXCLAMATION);
  }

  const SignInTemplate ids_;
};

}  // namespace zyvo::ui::testing
