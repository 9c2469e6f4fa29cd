// "Configure Automatic Updates": the modal dialog over template
// IDD_UPDATE_PROPERTIES in which the user chooses automatic or manual update
// checks and the installed products that take part in them.
//
// It opens with the stored choice ("EnableAutomaticUpdates", manual when
// absent) and one checked row per installed product of the family (codes 1
// to 5; others are not listed), in the installed-product enumerator's order,
// unchecked where the exclusion list holds the product version. Without an
// installed-product component the list stays empty. OK is enabled only once
// the user clicks a radio button or a row's state changes while the dialog
// is shown; it stores the choice, writes or removes the automatic start
// entry (updates/automatic_start.h) for this process's program, and writes
// an exclusion value (a number 0) for each unchecked row and deletes it for
// each checked one; products not shown keep what they had. Registry failures
// are ignored: OK ends the dialog in any case. Cancel, Escape and the close
// box write nothing.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"

namespace mivora::updates {

class CUpdatePropertiesDlg final : public zyvo::ui::Dialog {
 public:
  // Shows the dialog over owner (a live window, or null) until OK (IDOK, the
  // choices stored) or Cancel (IDCANCEL, also without a user to ask); -1
  // without the template.
  int DoModal(HWND owner);

 private:
  struct ProductRow {
    std::u16string valueName;  // ProductName + version: the exclusion value
    int index = -1;            // in the list
  };

  bool OnInitDialog() override;
  void OnCommand(int id, int notification) override;
  void OnNotify(const zyvo::ui::Notification& notification) override;

  void ListProducts();
  void Save();

  std::vector<ProductRow> rows_;
};

}  // namespace mivora::updates
