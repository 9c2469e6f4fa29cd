/*
 * Carries the update settings from the registry to the controls and back. Opening turns the stored
 * choice and the exclusion list into radio buttons and checked rows; clicks and row changes merely
 * enable OK, and the user's changes are written in Save. rows_ ties each list row to its exclusion
 * value name, so it is filled while listing and read when saving.
 */
#include "updates/update_properties_dialog.h"

#include "locale/resource_module.h"
#include "packages/installed_products.h"
#include "resource_ids.h"
#include "updates/automatic_start.h"
#include "updates/exclusion_list.h"
#include "updates/product_table.h"
#include "updates/updater_settings.h"
#include "ui/window_styles.h"

namespace mivora::updates {
namespace {

using zyvo::ui::BST_CHECKED;
using zyvo::ui::BST_UNCHECKED;

constexpr char16_t kColumnTitle[] = u"Products";
// Room beside the column title's text.
constexpr int kColumnMargin = 15;

}  // namespace

int CUpdatePropertiesDlg::DoModal(HWND owner) {
  return Dialog::DoModal(CurrentResourceModule().current(), IDD_UPDATE_PROPERTIES, owner);
}

bool CUpdatePropertiesDlg::OnInitDialog() {
  CenterWindow();
  RemoveWindowIcons();
  EnableItem(zyvo::ui::IDOK, false);
  const bool automatic = AutomaticUpdatesChosen();
  SetCheck(IDC_SETTINGS_AUTOMATIC, automatic ? BST_CHECKED : BST_UNCHECKED);
  // Both buttons are set so that exactly one starts checked; Save reads the automatic one alone.
  SetCheck(IDC_SETTINGS_MANUAL, automatic ? BST_UNCHECKED : BST_CHECKED);
  ListProducts();
  return true;
}

// The check marks set here report item changes too; the dialog is not shown
// yet, so they do not enable OK.
void CUpdatePropertiesDlg::ListProducts() {
  std::vector<packages::InstalledProduct> products;
  // rows_ stays empty then, so Save leaves the exclusion values alone.
  if (FAILED(packages::ListInstalledProducts(products))) return;
  // The check box style comes before the rows, as their check marks need the state images it
  // brings.
  const std::uint32_t styles = zyvo::ui::LVS_EX_CHECKBOXES | zyvo::ui::LVS_EX_FULLROWSELECT;
  SetListExtendedStyle(IDC_SETTINGS_PRODUCTS, styles, styles);
  SetListColumn(IDC_SETTINGS_PRODUCTS, kColumnTitle,
                ListTextWidth(IDC_SETTINGS_PRODUCTS, kColumnTitle) + kColumnMargin);
  const zyvo::RegKey exclusions = OpenExclusionList();
  for (const packages::InstalledProduct& product : products) {
    const UINT text = SettingsListText(product.code);
    // A product without a list text gets no entry in rows_ either, so inserting at rows_.size()
    // leaves no gap.
    if (text == 0) continue;
    ProductRow row;
    row.valueName = std::u16string(ProductName(product.code)) + product.version;
    row.index = InsertListItem(IDC_SETTINGS_PRODUCTS, static_cast<int>(rows_.size()),
                               LoadResString(text) + product.version);
    // The mark is the reverse of the exclusion: checked means the product takes part.
    SetListItemCheck(IDC_SETTINGS_PRODUCTS, row.index, !IsExcluded(exclusions, product.code, product.version));
    rows_.push_back(std::move(row));
  }
}

void CUpdatePropertiesDlg::OnCommand(int id, int notification) {
  if (notification != zyvo::ui::BN_CLICKED) return;
  switch (id) {
    case IDC_SETTINGS_AUTOMATIC:
    case IDC_SETTINGS_MANUAL:
      EnableItem(zyvo::ui::IDOK, true);
      break;
    case zyvo::ui::IDOK:
      Save();
      break;
    case zyvo::ui::IDCANCEL:
      EndDialog(zyvo::ui::IDCANCEL);
      break;
    default:
      break;
  }
}

void CUpdatePropertiesDlg::OnNotify(const zyvo::ui::Notification& notification) {
  if (notification.controlId == IDC_SETTINGS_PRODUCTS && notification.code == zyvo::ui::LVN_ITEMCHANGED &&
      window()->visible())
    EnableItem(zyvo::ui::IDOK, true);
}

// Every step goes on whatever the registry answered before.
void CUpdatePropertiesDlg::Save() {
  const bool automatic = Check(IDC_SETTINGS_AUTOMATIC) == BST_CHECKED;
  ChooseAutomaticUpdates(automatic);
  if (automatic)
    RegisterAutomaticStart(ThisProgram());
  else
    UnregisterAutomaticStart();
  // If the list cannot be opened the rows are skipped, but the choice above has been handled and
  // the dialog still ends.
  zyvo::RegKey exclusions = OpenExclusionList();
  if (exclusions)
    for (const ProductRow& row : rows_) {
      // Unchecking Corvel 10.0 writes the value Corvel10.0; checking it again deletes that value.
      if (ListItemStateImage(IDC_SETTINGS_PRODUCTS, row.index) == zyvo::ui::kUncheckedImage)
        exclusions.WriteDword(row.valueName, 0);
      else
        exclusions.DeleteValue(row.valueName);
    }
  EndDialog(zyvo::ui::IDOK);
}

}  // namespace mivora::updates
