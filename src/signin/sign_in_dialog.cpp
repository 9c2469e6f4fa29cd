#include "signin/sign_in_dialog.h"

#include "files/path_tests.h"
#include "folders/known_folders.h"
#include "locale/resource_module.h"
#include "process/start_program.h"
#include "resource_ids.h"
#include "runtime/utf.h"

namespace mivora::signin {
namespace {

using zyvo::ui::BST_CHECKED;
using zyvo::ui::BST_UNCHECKED;

// What the boxes take of the user's entries.
constexpr std::size_t kMaxEntryLength = 2048;

// The connection test program's place below the shared program files folder;
// the same path from the file system's root is where it is looked for next.
constexpr char kConnectionTestProgram[] = "/Mivora/bin/MivoraConnectionTest";

// The template comes from the localized resource library, which finds what it
// does not carry in the built-in resources behind it.
HMODULE ResourceModule() { return CurrentResourceModule().current(); }

zyvo::ui::LinkOptions OpeningLink(const char* address) {
  zyvo::ui::LinkOptions link;
  link.action = zyvo::ui::LinkOptions::Action::OpenAddress;
  link.address = zyvo::Utf8ToUtf16(address);
  return link;
}

zyvo::ui::LinkOptions NotifyingLink() {
  zyvo::ui::LinkOptions link;
  link.action = zyvo::ui::LinkOptions::Action::NotifyDialog;
  link.underlined = false;
  link.tooltip = false;
  return link;
}

}  // namespace

CSignOnDlg::CSignOnDlg(SignInForm& form, const net::WebContext& context) : form_(form), context_(context) {}

int CSignOnDlg::DoModal(HWND parent) { return Dialog::DoModal(ResourceModule(), IDD_SIGN_IN, parent); }

bool CSignOnDlg::OnInitDialog() {
  form_.message.clear();
  CenterWindow();
  MakeHyperlink(IDC_FORGOT_PASSWORD, OpeningLink(kPasswordResetAddress));
  MakeHyperlink(IDC_GET_NEW_ACCOUNT, OpeningLink(kPortalHomeAddress));
  MakeHyperlink(IDC_FORGET_ME, NotifyingLink());
  MakeHyperlink(IDC_TROUBLE_CONNECTING, NotifyingLink());

  SetCheck(IDC_REMEMBER_NAME, form_.rememberName ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_REMEMBER_PASSWORD, form_.rememberPassword ? BST_CHECKED : BST_UNCHECKED);
  SetCheck(IDC_SIGN_IN_AUTOMATICALLY, form_.autoSign ? BST_CHECKED : BST_UNCHECKED);
  // Each edit reports its new text, which runs the change rules and so sets
  // what is enabled; without a name the first rule has emptied the password.
  SetItemText(IDC_SIGN_IN_USER_NAME, form_.userName);
  SetItemText(IDC_SIGN_IN_PASSWORD, form_.password);

  SetItemText(IDC_SIGN_IN_PROMPT, LoadResString(IDS_SIGN_IN_PROMPT));
  SetCaption(LoadResString(IDS_SIGN_IN_CAPTION));
  SetTopmost(true);
  SetForegroundWindow();
  return true;
}

void CSignOnDlg::OnCommand(int id, int notification) {
  if (notification == zyvo::ui::EN_CHANGE) {
    if (id == IDC_SIGN_IN_USER_NAME) UserNameChanged();
    if (id == IDC_SIGN_IN_PASSWORD) PasswordChanged();
    return;
  }
  if (notification != zyvo::ui::BN_CLICKED) return;
  switch (id) {
    case IDC_REMEMBER_NAME:
    case IDC_REMEMBER_PASSWORD:
    case IDC_SIGN_IN_AUTOMATICALLY:
      CheckBoxClicked(id);
      break;
    case zyvo::ui::IDOK:
      SignIn();
      break;
    case zyvo::ui::IDCANCEL:
      Cancel();
      break;
    default:
      break;
  }
}

void CSignOnDlg::OnNotify(const zyvo::ui::Notification& notification) {
  if (notification.code != zyvo::ui::NM_CLICK) return;
  if (notification.controlId == IDC_FORGET_ME) ForgetMe();
  if (notification.controlId == IDC_TROUBLE_CONNECTING) StartConnectionTest();
}

void CSignOnDlg::UserNameChanged() {
  form_.userName = ItemText(IDC_SIGN_IN_USER_NAME, kMaxEntryLength);
  const bool named = !form_.userName.empty();
  if (!named) {
    SetItemText(IDC_SIGN_IN_PASSWORD, u"");
    SetCheck(IDC_REMEMBER_NAME, BST_UNCHECKED);
    SetCheck(IDC_REMEMBER_PASSWORD, BST_UNCHECKED);
    SetCheck(IDC_SIGN_IN_AUTOMATICALLY, BST_UNCHECKED);
    ReadFlagsFromBoxes();
  }
  ShowItem(IDC_FORGET_ME, named);
  EnableItem(IDC_SIGN_IN_PASSWORD, named);
  EnableItem(IDC_REMEMBER_NAME, named);
  EnableByEntries();
}

void CSignOnDlg::PasswordChanged() {
  form_.password = ItemText(IDC_SIGN_IN_PASSWORD, kMaxEntryLength);
  EnableByEntries();
}

void CSignOnDlg::EnableByEntries() {
  const bool complete = !form_.userName.empty() && !form_.password.empty();
  EnableItem(IDC_REMEMBER_PASSWORD, complete);
  EnableItem(IDC_SIGN_IN_AUTOMATICALLY, complete);
  EnableItem(zyvo::ui::IDOK, complete);
}

void CSignOnDlg::CheckBoxClicked(int id) {
  const bool checked = Check(id) == BST_CHECKED;
  if (id == IDC_REMEMBER_NAME && !checked) {
    SetCheck(IDC_REMEMBER_PASSWORD, BST_UNCHECKED);
    SetCheck(IDC_SIGN_IN_AUTOMATICALLY, BST_UNCHECKED);
  } else if (id == IDC_REMEMBER_PASSWORD) {
    SetCheck(checked ? IDC_REMEMBER_NAME : IDC_SIGN_IN_AUTOMATICALLY, checked ? BST_CHECKED : BST_UNCHECKED);
  } else if (id == IDC_SIGN_IN_AUTOMATICALLY && checked) {
    SetCheck(IDC_REMEMBER_NAME, BST_CHECKED);
    SetCheck(IDC_REMEMBER_PASSWORD, BST_CHECKED);
  }
  ReadFlagsFromBoxes();
}

void CSignOnDlg::ReadFlagsFromBoxes() {
  form_.rememberName = Check(IDC_REMEMBER_NAME) == BST_CHECKED;
  form_.rememberPassword = Check(IDC_REMEMBER_PASSWORD) == BST_CHECKED;
  form_.autoSign = Check(IDC_SIGN_IN_AUTOMATICALLY) == BST_CHECKED;
}

void CSignOnDlg::ForgetMe() {
  SetCheck(IDC_REMEMBER_NAME, BST_UNCHECKED);
  SetCheck(IDC_REMEMBER_PASSWORD, BST_UNCHECKED);
  SetCheck(IDC_SIGN_IN_AUTOMATICALLY, BST_UNCHECKED);
  SetItemText(IDC_SIGN_IN_USER_NAME, u"");
  SetItemText(IDC_SIGN_IN_PASSWORD, u"");
  form_.rememberName = form_.rememberPassword = form_.autoSign = false;
  form_.userName.clear();
  form_.password.clear();
  ShowItem(IDC_FORGET_ME, false);
  form_.forgetMe = true;
}

void CSignOnDlg::SignIn() {
  zyvo::ui::WaitCursor wait;
  EnableEntries(false);
  requesting_ = true;
  const bool signedIn = form_.RequestToken(context_);
  requesting_ = false;
  EnableEntries(true);
  wait.Restore();
  if (cancelAsked_) {
    cancelAsked_ = false;
    Cancel();
  } else if (signedIn) {
    EndDialog(zyvo::ui::IDOK);
  } else if (!form_.message.empty()) {
    zyvo::ui::MessageBox(handle(), form_.message, LoadResString(IDS_SIGN_ON_FAILURE), zyvo::ui::MB_ICONEXCLAMATION);
  }
}

// Enabling everything again is right: Sign In could only be clicked with a
// name and a password, when every one of these controls is enabled.
void CSignOnDlg::EnableEntries(bool enable) {
  for (int id : {IDC_SIGN_IN_NAME_LABEL, IDC_SIGN_IN_PASSWORD_LABEL, IDC_SIGN_IN_USER_NAME, IDC_SIGN_IN_PASSWORD,
                 IDC_REMEMBER_NAME, IDC_REMEMBER_PASSWORD, IDC_SIGN_IN_AUTOMATICALLY, IDC_FORGET_ME, zyvo::ui::IDOK})
    EnableItem(id, enable);
}

// The request dispatches the dialog's messages while it waits; a cancel that
// arrives meanwhile is kept until the request has returned.
void CSignOnDlg::Cancel() {
  if (requesting_) {
    cancelAsked_ = true;
    return;
  }
  form_.message.clear();
  form_.token.clear();
  EndDialog(zyvo::ui::IDCANCEL);
}

void CSignOnDlg::StartConnectionTest() {
  const std::string commonFiles = zyvo::folders::CommonFiles();
  if (commonFiles.empty()) return;
  std::string program = commonFiles + kConnectionTestProgram;
  if (!zyvo::files::IsFile(program)) program = kConnectionTestProgram;
  if (!zyvo::files::IsFile(program)) {
    zyvo::ui::MessageBeep(zyvo::ui::MB_ICONEXCLAMATION);
    return;
  }
  zyvo::process::StartProgram(program);
}

}  // namespace mivora::signin
