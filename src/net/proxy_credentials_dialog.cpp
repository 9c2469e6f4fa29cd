/*
 * Shows the credentials template modally and carries the typed text over into members that the
 * caller reads once DoModal has returned.
 */
#include "net/proxy_credentials_dialog.h"

#include "locale/resource_module.h"
#include "resource_ids.h"
#include "ui/message_box.h"

namespace mivora::net {
namespace {

constexpr std::size_t kMaxFieldLength = 2048;

}  // namespace

int CProxyDialog::DoModal(HWND parent) {
  return Dialog::DoModal(CurrentResourceModule().current(), IDD_PROXY_CREDENTIALS, parent);
}

bool CProxyDialog::OnInitDialog() {
  CenterWindow();
  zyvo::ui::MessageBeep(zyvo::ui::MB_ICONQUESTION);
  return true;
}

void CProxyDialog::OnCommand(int id, int notification) {
  if (notification != zyvo::ui::BN_CLICKED) return;
  if (id == zyvo::ui::IDOK) {
    // Both boxes are read before EndDialog, while their controls still exist; Cancel skips this
    // step, so the members stay empty.
    userName_ = ItemText(IDC_PROXY_USER_NAME, kMaxFieldLength);
    password_ = ItemText(IDC_PROXY_PASSWORD, kMaxFieldLength);
    EndDialog(zyvo::ui::IDOK);
  } else if (id == zyvo::ui::IDCANCEL) {
    EndDialog(zyvo::ui::IDCANCEL);
  }
}

}  // namespace mivora::net
