// The dialog framework's list view, rich edit and pop-up menu as a user meets
// them on a real X server: the details dialog of the framework's tests
// (zyvo_details_probe, which says where its parts are on the screen and
// what the dialog heard) with the Qt back end on an Xvfb of the test's own,
// the user played by xdotool, and what reached the screen read back with
// xwd -root. The screenshots are kept in the build folder
// (tests/ui_x11/details_*.ppm).
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "build_paths.h"
#include "screen_capture.h"
#include "spawned_program.h"
#include "x_screen_fixture.h"
#include "x_user.h"

namespace zyvo::testing {
namespace {

using std::chrono::seconds;

struct Point {
  int x = 0, y = 0;
};

Rect Around(Point point, int width, int height) {
  return Rect{point.x - width / 2, point.y - height / 2, width, height};
}

// The link colour and the selection's highlight of Qt's style: blue.
bool IsBlue(Rgb c) { return c.blue > c.red + 60 && c.blue > 120; }

class DetailsOnScreenTest : public XScreenTest {
 protected:
  DetailsOnScreenTest() : XScreenTest("details_") {}

  void SetUp() override {
    XScreenTest::SetUp();
    if (Stopped()) return;
    probe_ = std::make_unique<SpawnedProgram>(BuildProgram("zyvo_details_probe"), std::vector<std::string>{},
                                              profile_.Path("tmp/probe.out"));
    ASSERT_TRUE(probe_->started());
  }

  // The first line of the probe's output that starts with prefix, once it is there.
  std::optional<std::string> Line(const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    do {
      std::istringstream lines(probe_->output());
      for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline && probe_->running());
    return std::nullopt;
  }

  // Where the probe says a part of the dialog is on the screen.
  std::optional<Point> Place(const std::string& name) {
    const std::optional<std::string> line = Line("at " + name + " ");
    if (!line) return std::nullopt;
    Point point;
    std::istringstream(line->substr(4 + name.size())) >> point.x >> point.y;
    return point;
  }

  std::unique_ptr<SpawnedProgram> probe_;
};

TEST_F(DetailsOnScreenTest, ACheckBoxALinkAndTheContextMenuReachTheScreenAndTheDialog) {
  const std::optional<std::string> window = XUser::WaitForWindow("^Qt Updates$");
  ASSERT_TRUE(window.has_value()) << probe_->output();
  const std::optional<Point> check = Place("check"), row = Place("row"), details = Place("details");
  ASSERT_TRUE(check && row && details) << probe_->output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first paint

  // The check box: a click checks it, and the mark reaches the screen.
  const Rect box = Around(*check, 11, 11);
  const int emptyBox = Screen("unchecked").Count(box, IsInk);
  ASSERT_TRUE(XUser::Click(check->x, check->y));
  EXPECT_TRUE(Line("changed 0 4096 8192")) << probe_->output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(Screen("checked").Count(box, IsInk), emptyBox + 5) << "no check mark on the screen";

  // The second update's details, with its link drawn in the link colour; a
  // click on the link opens its address.
  ASSERT_TRUE(XUser::Click(row->x, row->y));
  const std::optional<Point> link = Place("link");
  ASSERT_TRUE(link.has_value()) << probe_->output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Rect linkLine{link->x - 4, link->y - 7, 120, 14};
  EXPECT_GT(Screen("details").Count(linkLine, IsBlue), 20) << "the link is not drawn as one";
  ASSERT_TRUE(XUser::Click(link->x, link->y));
  EXPECT_TRUE(Line("open www.example.test/p7")) << probe_->output();

  // A right click shows the menu, painted on the screen; Select All in it
  // selects the whole details, which the screen shows highlighted.
  const Rect detailsArea = Around(*details, 300, 12);
  const int highlightedBefore = Screen("before_menu").Count(detailsArea, IsBlue);
  ASSERT_TRUE(XUser::RightClick(details->x, details->y));
  const std::optional<Point> selectAll = Place("select-all");
  ASSERT_TRUE(selectAll.has_value()) << probe_->output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Rect item = Around(*selectAll, 60, 12);
  const ScreenImage withMenu = Screen("menu");
  EXPECT_LT(withMenu.Count(item, IsBlack), item.width * item.height / 50) << "the menu is not painted";
  EXPECT_GT(withMenu.Count(item, IsInk) + withMenu.Count(item, IsLight), item.width * item.height / 2);
  EXPECT_GT(withMenu.Count(item, IsInk), 15) << "the menu item has no text";
  ASSERT_TRUE(XUser::Click(selectAll->x, selectAll->y));
  EXPECT_TRUE(Line("menu 40005")) << probe_->output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(Screen("selected").Count(detailsArea, IsBlue), highlightedBefore + 300) << "no selection shown";

  ASSERT_TRUE(XUser::Focus(*window));
  ASSERT_TRUE(XUser::Key("Escape"));
  const std::optional<int> exit = probe_->Wait(seconds(10));
  ASSERT_TRUE(exit.has_value()) << "Escape did not cancel";
  EXPECT_EQ(*exit, 0) << probe_->output();
  EXPECT_TRUE(Line("result 2")) << probe_->output();
}

}  // namespace
}  // namespace zyvo::testing
