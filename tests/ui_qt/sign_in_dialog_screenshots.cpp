// The library's sign-in dialog (template IDD_SIGN_IN) in real widgets, as the
// token service opens it for a remembered name without a password: rendered
// into a PNG file in the build folder (docs/images has a copy), with its
// texts, the product icon, the link styles and the states the entries allow.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "locale/resource_module.h"
#include "qt_test_support.h"
#include "resource_ids.h"
#include "signin/sign_in_dialog.h"
#include "temp_profile.h"

namespace zyvo::ui::testing {
namespace {

using mivora::signin::CSignOnDlg;
using mivora::signin::SignInForm;

// The product icon's ocean blue (resources/icons/make_icon.py).
const QColor kIconBlue(0x2F, 0x6F, 0xC4);

QDialog* SignInWindow() { return ShownDialog(IDD_SIGN_IN); }

class SignInDialogScreenshot : public ::testing::Test {
 protected:
  SignInDialogScreenshot() { profile_.Set("LC_ALL", "en_US.UTF-8"); }

  zyvo::testing::TempProfile profile_;
};

TEST_F(SignInDialogScreenshot, ARememberedNameWithoutPasswordAsTheUserSeesIt) {
  SignInForm form;
  form.userName = u"demo";
  form.rememberName = true;
  const mivora::net::WebContext context{u"{E43EB517-FEDE-4595-A285-03831988F02E}"};
  CSignOnDlg dialog(form, context);
  User user({[&] {
    QDialog* shown = SignInWindow();
    if (!shown) return false;
    const QImage image = Render(shown);
    EXPECT_TRUE(image.save(QStringLiteral(ZYVO_SCREENSHOT_DIR "/sign_in_dialog.png")));

    EXPECT_EQ(shown->windowTitle(), "Mivora Online Sign In");
    EXPECT_TRUE(shown->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Control<QLabel>(shown, IDC_SIGN_IN_PROMPT)->text(),
              "Enter your username and password to sign in to Mivora Online.");
    EXPECT_EQ(Control<QLineEdit>(shown, IDC_SIGN_IN_USER_NAME)->text(), "demo");
    EXPECT_EQ(Control<QLineEdit>(shown, IDC_SIGN_IN_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Control<QCheckBox>(shown, IDC_REMEMBER_NAME)->isChecked());
    EXPECT_TRUE(ControlWidget(shown, IDC_SIGN_IN_PASSWORD)->isEnabled());
    for (int id : {IDC_REMEMBER_PASSWORD, IDC_SIGN_IN_AUTOMATICALLY, IDOK})
      EXPECT_FALSE(ControlWidget(shown, id)->isEnabled()) << id;
    EXPECT_EQ(Control<QPushButton>(shown, IDOK)->text(), "Sign In");

    auto* forgetMe = Control<QLabel>(shown, IDC_FORGET_ME);
    auto* forgot = Control<QLabel>(shown, IDC_FORGOT_PASSWORD);
    EXPECT_TRUE(forgetMe->isVisible());
    EXPECT_FALSE(forgetMe->font().underline());
    EXPECT_TRUE(forgot->font().underline());
    EXPECT_EQ(forgot->toolTip(), "https://accounts.zyvo.example/password/reset");

    EXPECT_GT(PixelsNear(image, RectIn(shown, ControlWidget(shown, IDC_SIGN_IN_ICON)), kIconBlue), 100);
    for (int id : {IDC_SIGN_IN_PROMPT, IDC_SIGN_IN_NAME_LABEL, IDC_SIGN_IN_PASSWORD_LABEL, IDC_FORGET_ME,
                   IDC_FORGOT_PASSWORD, IDC_GET_NEW_ACCOUNT, IDC_TROUBLE_CONNECTING})
      EXPECT_GT(DarkPixels(image, RectIn(shown, ControlWidget(shown, id))), 20) << id;
    PressKey(shown, Qt::Key_Escape);
    return true;
  }});
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(user.finished());
  EXPECT_TRUE(form.token.empty() && form.message.empty());
}

}  // namespace
}  // namespace zyvo::ui::testing
