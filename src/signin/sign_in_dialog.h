// "Mivora Online Sign In": the modal dialog over template IDD_SIGN_IN in which
// the user signs in to the portal. It works on a SignInForm that the token
// service has filled (name, password, the three check boxes, the referer) and
// leaves the outcome there: on Sign In it requests the token itself and stays
// open with a "Sign On Failure" box while the portal refuses.
//
// Rules the dialog keeps while the user works in it:
// - The password box and "Remember my name" are enabled only with a user
//   name; "Remember my password", "Sign me in automatically" and Sign In only
//   with a user name and a password. Emptying the user name empties the
//   password and clears the three boxes. "(Forget Me)" shows only with a name.
// - Clearing "Remember my name" clears the two others; setting "Remember my
//   password" sets "Remember my name", clearing it clears "Sign me in
//   automatically"; setting "Sign me in automatically" sets both others. The
//   form's flags follow the boxes after every rule that changes them (a
//   click, or the name emptied).
// - "(Forget Me)" empties both boxes and the three flags and sets forgetMe;
//   the dialog stays open.
// - "Forgot your password?" and "Get new account" open their web pages with
//   the shell's "open"; "Trouble Connecting?" starts the connection test
//   program of the shared program files folder, or beeps without it.
// - Escape and the close box cancel: the form's token and message are emptied.
//
// Runs on the caller's thread; the token request dispatches the dialog's
// messages while it waits, with the entries, the boxes and Sign In disabled
// meanwhile. Escape or the close box during the request cancel once it has
// returned, whatever it brought, and no failure box is shown.
#pragma once

#include <string>

#include "net/web_context.h"
#include "signin/sign_in_form.h"
#include "ui/dialog.h"

namespace mivora::signin {

// The addresses behind the two web links.
inline constexpr char kPasswordResetAddress[] = "https://accounts.zyvo.example/password/reset";
inline constexpr char kPortalHomeAddress[] = "http://online.mivora.example/home/";

class CSignOnDlg final : public zyvo::ui::Dialog {
 public:
  // Neither is owned; both must outlive the dialog.
  CSignOnDlg(SignInForm& form, const net::WebContext& context);

  // Shows the dialog over parent (a live window, or null) until the user signs
  // in (IDOK, a token in the form) or cancels (IDCANCEL, also without a user
  // to ask); -1 without the template.
  int DoModal(HWND parent);

 private:
  bool OnInitDialog() override;
  void OnCommand(int id, int notification) override;
  void OnNotify(const zyvo::ui::Notification& notification) override;

  void UserNameChanged();
  void PasswordChanged();
  void EnableByEntries();
  void CheckBoxClicked(int id);
  void ReadFlagsFromBoxes();
  void ForgetMe();
  void SignIn();
  void EnableEntries(bool enable);
  void Cancel();
  void StartConnectionTest();

  SignInForm& form_;
  const net::WebContext& context_;
  bool requesting_ = false;   // RequestToken runs
  bool cancelAsked_ = false;  // Escape or the close box came meanwhile
};

}  // namespace mivora::signin
