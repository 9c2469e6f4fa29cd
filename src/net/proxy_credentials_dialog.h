// "Proxy Server Credentials": the modal dialog over template
// IDD_PROXY_CREDENTIALS that asks the user for a proxy's user name and
// password. It centres itself and sounds the question beep when it comes up;
// OK keeps what was typed (at most 2048 characters of each box) and ends with
// IDOK, Cancel (also Escape and the close box) ends with IDCANCEL and keeps
// nothing. Runs on the calling thread.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace mivora::net {

class CProxyDialog final : public zyvo::ui::Dialog {
 public:
  // IDOK or IDCANCEL (also without a user to ask), -1 without the template.
  int DoModal(HWND parent);

  // Empty until OK.
  const std::u16string& userName() const { return userName_; }
  const std::u16string& password() const { return password_; }

 private:
  bool OnInitDialog() override;
  void OnCommand(int id, int notification) override;

  std::u16string userName_;
  std::u16string password_;
};

}  // namespace mivora::net
