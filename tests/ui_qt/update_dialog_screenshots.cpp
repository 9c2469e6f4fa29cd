// The library's updates dialog (template IDD_UPDATES) in real widgets, as
// ShowUpdates of the registered library opens it over the portal emulator's
// update site: rendered into a PNG file in the build folder (docs/images
// has a copy) with two updates listed, the service pack checked and its
// details shown with their link.
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

#include "qt_test_support.h"
#include "resource_ids.h"
#include "ui/message_box.h"
#include "update_site_fixture.h"

namespace zyvo::ui::testing {
namespace {

using mivora::updates::testing::UpdateSiteFixture;

class UpdateDialogScreenshot : public UpdateSiteFixture {
 protected:
  void SetUp() override {
    UpdateSiteFixture::SetUp();
    // The test compares English texts and a size with grouped digits, so the locale must not come
    // from the machine.
    profile.Set("LC_ALL", "en_US.UTF-8");
    Install(1, u"10.0");
    auto servicePack = Packet("10.0_1_0", "Corvel 10.0 Service Pack 1");
    // The details are expected to show this type as "Service Pack"; the patch below keeps the type
    // that Packet gives it.
    servicePack.type = "1";
    // Shown in the details as "196,608 Bytes".
    servicePack.downloadSize = "196608";
    servicePack.description = "Fixes and improvements for printing and the map legend.";
    servicePack.infoLink = "https://www.mivoraonline.example/updates/corvel-10.0-sp1";
    auto patch = Packet("10.0_0_4", "Corvel 10.0 Patch 4");
    patch.downloadSize = "32768";
    // The list puts the product before the title, as in "Mivora Corvel 10.0 - Corvel 10.0 Patch
    // 4".
    servicePack.product = patch.product = "Mivora Corvel 10.0";
    // The service pack is published first but expected in row 1, below the patch, so the rows do
    // not follow this order.
    Publish("Corvel/10.0/", {servicePack, patch});
  }
};

TEST_F(UpdateDialogScreenshot, TwoUpdatesTheServicePackCheckedWithItsDetails) {
  zyvo::ComPtr<IMivoraUpdater> updater;
  ASSERT_EQ(zyvo::CreateInstance(CLSID_MivoraUpdater, &updater), S_OK);
  // Filled in by the first step and used by the later ones. The steps capture them by reference,
  // so they are declared ahead of user.
  QDialog* shown = nullptr;
  QTreeWidget* list = nullptr;
  User user({[&] {
               shown = ShownDialog(IDD_UPDATES);
               if (!shown) return false;
               list = Control<QTreeWidget>(shown, IDC_UPDATES_LIST);
               // The dialog can be up before its list is filled, so the step is tried again until
               // both rows are there.
               return list->topLevelItemCount() == 2;
             },
             [&] {
               // Mouse events of a list go to its viewport, whose coordinates both points use. The
               // first click checks the service pack; the second, in the middle of the row,
               // selects it and must leave the check mark alone.
               ClickAt(list->viewport(), CheckBoxOf(list, 1));
               ClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center());
               return true;
             },
             [&] {
               auto* details = Control<QTextEdit>(shown, IDC_UPDATE_DETAILS);
               // The details stay empty until the selection has reached the dialog, and a
               // rendering made before that would lack them.
               if (details->toPlainText().isEmpty()) return false;
               const QImage image = Render(shown);
               // The checks from here on are EXPECTs: a failed one lets the step go on to the
               // Escape at its end, without which the modal dialog would stay open. ASSERT would
               // not compile in a lambda that returns a bool.
               EXPECT_TRUE(image.save(QStringLiteral(ZYVO_SCREENSHOT_DIR "/updates_dialog.png")));

               EXPECT_EQ(shown->windowTitle(), "Mivora Updater");
               EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "Mivora Corvel 10.0 - Corvel 10.0 Patch 4");
               EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "Mivora Corvel 10.0 - Corvel 10.0 Service Pack 1");
               EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
               EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
               for (int id : {IDC_DOWNLOAD_UPDATES, IDC_DOWNLOAD_AND_INSTALL, IDC_UPDATE_PROPERTIES, IDCANCEL})
                 EXPECT_TRUE(ControlWidget(shown, id)->isEnabled()) << id;
               EXPECT_EQ(Control<QPushButton>(shown, IDC_DOWNLOAD_AND_INSTALL)->text(), "Download and Install Updates");
               // No download has been started, so the progress controls must still be hidden.
               for (int id : {IDC_TOTAL_PROGRESS, IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS_LABEL})
                 EXPECT_FALSE(ControlWidget(shown, id)->isVisible()) << id;
               EXPECT_TRUE(details->toPlainText().contains("Type :  Service Pack"));
               EXPECT_TRUE(details->toPlainText().contains("196,608 Bytes"));
               const QRect text = RectIn(shown, details->viewport());
               EXPECT_GT(DarkPixels(image, text), 300);
               // Smoothed glyph edges blend into the background, so pixels near the link colour
               // are counted, not only exact matches.
               EXPECT_GT(PixelsNear(image, text, details->palette().color(QPalette::Link), 60), 30);
               EXPECT_GT(DarkPixels(image, RectIn(shown, list->viewport())), 200);
               PressKey(shown, Qt::Key_Escape);
               return true;
             }});
  // Blocks while the user's steps run in its event loop, and returns after the last one has
  // pressed Escape.
  EXPECT_EQ(updater->ShowUpdates(), S_FALSE);
  EXPECT_TRUE(user.finished());
}

}  // namespace
}  // namespace zyvo::ui::testing
