// The library's automatic update settings dialog (template
// IDD_UPDATE_PROPERTIES) in real widgets, for a first use with three
// installed products: rendered into a PNG file in the build folder
// (docs/images has a copy), then the user picks automatic checks with the
// mouse, which checks that radio button, clears the other and enables OK.
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "qt_test_support.h"
#include "resource_ids.h"
#include "run_program.h"
#include "temp_profile.h"
#include "updates/update_properties_dialog.h"

namespace zyvo::ui::testing {
namespace {

void Mivora(const std::vector<std::string>& words) {
  const zyvo::testing::ProgramResult result = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), words);
  ASSERT_EQ(result.exitCode, 0) << result.output;
}

TEST(UpdateSettingsDialogScreenshot, AFirstUseAsTheUserSeesIt) {
  zyvo::testing::TempProfile profile;
  profile.Set("LC_ALL", "en_US.UTF-8");
  Mivora({"register", "--user"});
  Mivora({"products", "add", "1", "10.0", profile.Path("corvel")});
  Mivora({"products", "add", "3", "10.0", profile.Path("lectum")});
  Mivora({"products", "add", "4", "1500", profile.Path("voyel")});

  mivora::updates::CUpdatePropertiesDlg dialog;
  User user({[&] {
               QDialog* shown = ShownDialog(IDD_UPDATE_PROPERTIES);
               if (!shown) return false;
               const QImage image = Render(shown);
               EXPECT_TRUE(image.save(QStringLiteral(ZYVO_SCREENSHOT_DIR "/update_settings_dialog.png")));

               EXPECT_EQ(shown->windowTitle(), "Configure Automatic Updates");
               EXPECT_TRUE(Control<QRadioButton>(shown, IDC_SETTINGS_MANUAL)->isChecked());
               EXPECT_FALSE(Control<QRadioButton>(shown, IDC_SETTINGS_AUTOMATIC)->isChecked());
               EXPECT_FALSE(ControlWidget(shown, IDOK)->isEnabled());
               auto* list = Control<QTreeWidget>(shown, IDC_SETTINGS_PRODUCTS);
               EXPECT_EQ(list->topLevelItemCount(), 3);
               for (int row = 0; row < list->topLevelItemCount(); ++row)
                 EXPECT_EQ(list->topLevelItem(row)->checkState(0), Qt::Checked) << row;
               EXPECT_EQ(list->topLevelItem(0)->text(0), "Mivora Corvel 10.0");
               for (int id : {IDC_SETTINGS_AUTOMATIC, IDC_SETTINGS_MANUAL, IDC_SETTINGS_PRODUCTS})
                 EXPECT_GT(DarkPixels(image, RectIn(shown, ControlWidget(shown, id))), 20) << id;
               ClickWithMouse(ControlWidget(shown, IDC_SETTINGS_AUTOMATIC));
               return true;
             },
             // Each step waits until the click has reached the dialog.
             [&] {
               QDialog* shown = ShownDialog(IDD_UPDATE_PROPERTIES);
               if (!ControlWidget(shown, IDOK)->isEnabled()) return false;
               EXPECT_TRUE(Control<QRadioButton>(shown, IDC_SETTINGS_AUTOMATIC)->isChecked());
               EXPECT_FALSE(Control<QRadioButton>(shown, IDC_SETTINGS_MANUAL)->isChecked());
               // Clicking the checked one again leaves it checked, though the
               // widget itself toggles it off first.
               ClickWithMouse(ControlWidget(shown, IDC_SETTINGS_AUTOMATIC));
               return true;
             },
             [&] {
               QDialog* shown = ShownDialog(IDD_UPDATE_PROPERTIES);
               if (!Control<QRadioButton>(shown, IDC_SETTINGS_AUTOMATIC)->isChecked()) return false;
               EXPECT_FALSE(Control<QRadioButton>(shown, IDC_SETTINGS_MANUAL)->isChecked());
               PressKey(shown, Qt::Key_Escape);
               return true;
             }});
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(user.finished());
}

}  // namespace
}  // namespace zyvo::ui::testing
