// The library's dialogs as a user meets them on a real X server: mivora with
// the Qt back end on an Xvfb of each test's own (no window manager), the user
// played by xdotool (typed keys, mouse clicks), and what reached the screen
// read back with xwd -root, not from the widgets. The portal is the emulator.
// The screenshots are kept in the build folder (tests/ui_x11/*.ppm).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "portal/portal_emulator.h"
#include "portal/token_service.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "screen_capture.h"
#include "spawned_program.h"
#include "x_screen_fixture.h"
#include "x_user.h"

namespace zyvo::testing {
namespace {

using std::chrono::seconds;

// A window as the screen shows it: painted all over (xwd reads black where
// nothing was painted), mostly the light dialog background, with text.
struct Painted {
  int black = 0, light = 0, ink = 0, all = 0;
};

Painted Look(const ScreenImage& screen, const Rect& window) {
  return {screen.Count(window, IsBlack), screen.Count(window, IsLight), screen.Count(window, IsInk),
          window.width * window.height};
}

void ExpectPainted(const Painted& seen, int minimumInk) {
  EXPECT_GT(seen.all, 0) << "the window has no size";
  EXPECT_LT(seen.black, seen.all / 50) << "black where the window should be painted";
  EXPECT_GT(seen.light, seen.all / 2) << "not a dialog's light background";
  EXPECT_GT(seen.ink, minimumInk) << "no text drawn";
}

class RealScreenTest : public XScreenTest {
 protected:
  void SetUp() override {
    XScreenTest::SetUp();
    if (Stopped()) return;
    profile_.Set("LC_ALL", "en_US.UTF-8");
    const ProgramResult registered = RunProgram(BuildProgram("mivora"), {"register", "--user"});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    std::string error;
    ASSERT_TRUE(portal_.Start(error)) << error;
    portal::AddTokenService(portal_);
    profile_.Set("SSL_CERT_FILE", portal_.CaFile().string());
    RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn")
        .WriteString(u"HomeServerURIFile", Utf8ToUtf16(portal_.ServiceListFile().string()));
  }

  std::unique_ptr<SpawnedProgram> Mivora(const std::vector<std::string>& words) {
    auto program = std::make_unique<SpawnedProgram>(BuildProgram("mivora"), words, profile_.Path("tmp/mivora.out"));
    EXPECT_TRUE(program->started());
    return program;
  }

  portal::PortalEmulator portal_;
};

// The progress dialog's template: 244 x 121 dialog units, the Cancel
// Transfer button's centre at 193, 111.
constexpr double kTransferWidth = 244, kTransferHeight = 121;
constexpr double kCancelX = 148 + 90 / 2.0, kCancelY = 104 + 14 / 2.0;
// The bar at 6, 76, 232 x 12.
constexpr double kBarX = 6, kBarY = 76, kBarWidth = 232, kBarHeight = 12;

bool IsBarColour(Rgb c) { return c.blue > c.red + 60; }

TEST_F(RealScreenTest, TheDownloadDialogIsPaintedAndARealClickOnCancelTransferCancels) {
  std::string bytes(12 << 20, '\0');
  std::mt19937 random(7);
  for (char& b : bytes) b = static_cast<char>(random());
  std::ofstream(portal_.SiteFolder() / "big.bin", std::ios::binary) << bytes;
  const std::string target = profile_.Path("tmp/big.bin");
  // A megabyte a second: the dialog comes after 1.5 seconds and has long to go.
  auto download = Mivora({"download", portal_.HttpUrl() + "/big.bin?fault_rate=1000000", target, "--dialog",
                          "--label", "Fetching the big file"});

  const std::optional<std::string> dialog = XUser::WaitForWindow("^Transferring [0-9]+%$");
  ASSERT_TRUE(dialog.has_value()) << download->output();
  // Two more reports, so that the bar has moved on the screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const Rect window = XUser::Geometry(*dialog);
  const ScreenImage screen = Screen("download_dialog");
  ExpectPainted(Look(screen, window), 100);
  const double sx = window.width / kTransferWidth, sy = window.height / kTransferHeight;
  const Rect bar{window.x + static_cast<int>(kBarX * sx), window.y + static_cast<int>(kBarY * sy),
                 static_cast<int>(kBarWidth * sx), static_cast<int>(kBarHeight * sy)};
  EXPECT_GT(screen.Count(bar, IsBarColour), 10) << "the bar shows no progress";

  ASSERT_TRUE(XUser::Click(window.x + static_cast<int>(kCancelX * sx), window.y + static_cast<int>(kCancelY * sy)));
  const std::optional<int> exit = download->Wait(seconds(10));
  ASSERT_TRUE(exit.has_value()) << "still running after the click on Cancel Transfer";
  EXPECT_EQ(*exit, 3) << download->output();
  EXPECT_NE(download->output().find("download cancelled"), std::string::npos) << download->output();
  EXPECT_TRUE(XUser::WaitUntilGone("^Transferring"));
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_LT(std::filesystem::file_size(target), bytes.size()) << "cancelled before the end";
}

// The warning icon of the box: a yellow triangle.
bool IsIconYellow(Rgb c) { return c.red > 200 && c.green > 170 && c.blue < 90; }

TEST_F(RealScreenTest, ATypedWrongPasswordShowsAPaintedFailureBoxThatAKeyAnswers) {
  auto signIn = Mivora({"signin"});
  const std::optional<std::string> dialog = XUser::WaitForWindow("^Mivora Online Sign In$");
  ASSERT_TRUE(dialog.has_value()) << signIn->output();
  const Rect dialogRect = XUser::Geometry(*dialog);
  ExpectPainted(Look(Screen("sign_in_dialog"), dialogRect), 300);

  ASSERT_TRUE(XUser::Focus(*dialog));
  ASSERT_TRUE(XUser::Type("demo"));
  ASSERT_TRUE(XUser::Key("Tab"));
  ASSERT_TRUE(XUser::Type("wrong"));
  ASSERT_TRUE(XUser::Key("Return"));

  const std::optional<std::string> box = XUser::WaitForWindow("^Sign On Failure$");
  ASSERT_TRUE(box.has_value()) << signIn->output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its first paint
  const Rect boxRect = XUser::Geometry(*box);
  const ScreenImage withBox = Screen("sign_on_failure_box");
  ExpectPainted(Look(withBox, boxRect), 200);
  EXPECT_GT(withBox.Count(boxRect, IsIconYellow), 50) << "no warning icon";

  ASSERT_TRUE(XUser::Key("Return"));
  ASSERT_TRUE(XUser::WaitUntilGone("^Sign On Failure$")) << "Return did not answer the box";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(signIn->running()) << "the dialog stays open after a refusal";
  ExpectPainted(Look(Screen("sign_in_dialog_after_the_box"), dialogRect), 300);

  ASSERT_TRUE(XUser::Focus(*dialog));
  ASSERT_TRUE(XUser::Key("Escape"));
  const std::optional<int> exit = signIn->Wait(seconds(10));
  ASSERT_TRUE(exit.has_value()) << "Escape did not cancel";
  EXPECT_EQ(*exit, 3) << signIn->output();
  EXPECT_NE(signIn->output().find("sign-in cancelled"), std::string::npos) << signIn->output();
}

TEST_F(RealScreenTest, ASignInTypedIntoTheDialogSucceeds) {
  auto signIn = Mivora({"signin"});
  const std::optional<std::string> dialog = XUser::WaitForWindow("^Mivora Online Sign In$");
  ASSERT_TRUE(dialog.has_value()) << signIn->output();
  ASSERT_TRUE(XUser::Focus(*dialog));
  ASSERT_TRUE(XUser::Type("demo"));
  ASSERT_TRUE(XUser::Key("Tab"));
  ASSERT_TRUE(XUser::Type("demo-password"));
  ExpectPainted(Look(Screen("sign_in_dialog_filled"), XUser::Geometry(*dialog)), 300);
  ASSERT_TRUE(XUser::Key("Return"));

  const std::optional<int> exit = signIn->Wait(seconds(30));
  ASSERT_TRUE(exit.has_value()) << "the dialog did not sign in";
  EXPECT_EQ(*exit, 0) << signIn->output();
  EXPECT_NE(signIn->output().find("signed in as demo until "), std::string::npos) << signIn->output();
  EXPECT_TRUE(XUser::WaitUntilGone("^Mivora Online Sign In$"));
  const ProgramResult token = RunProgram(BuildProgram("mivora"), {"token"});
  EXPECT_EQ(token.exitCode, 0) << token.output;
  EXPECT_NE(token.output.find("user     demo"), std::string::npos) << token.output;
}

}  // namespace
}  // namespace zyvo::testing
