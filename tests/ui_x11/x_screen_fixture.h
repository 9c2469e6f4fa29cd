// What the tests on a real X server share: an Xvfb and a throw-away profile
// of each test's own, the programs the test starts shown there with the Qt
// back end, and the screen read back and kept in the build folder. A test
// skips, saying why, where the display cannot start or xdotool or xwd is
// missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "run_program.h"
#include "screen_capture.h"
#include "temp_profile.h"
#include "xvfb_display.h"

namespace zyvo::testing {

class XScreenTest : public ::testing::Test {
 protected:
  // The screenshots of the test are named PREFIX + their own name.
  explicit XScreenTest(std::string screenshotPrefix = "") : screenshotPrefix_(std::move(screenshotPrefix)) {}

  // A test's own SetUp calls this first and stops when Stopped().
  void SetUp() override {
    if (!display_.started()) GTEST_SKIP() << "no X server for the tests on a real screen: " << display_.error();
    for (const char* tool : {"xdotool", "xwd"})
      if (RunProgram("sh", {"-c", std::string("command -v ") + tool}).exitCode != 0)
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    profile_.Set("DISPLAY", display_.name());
    profile_.Set("ZYVO_UI", "qt");
    for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      profile_.Set(name, "");
      unsetenv(name);
    }
  }

  // Whether the test was skipped or failed already, so that setting up more is in vain.
  static bool Stopped() { return IsSkipped() || HasFatalFailure(); }

  // The screen now, kept as PREFIX + NAME.ppm in the build folder.
  ScreenImage Screen(const std::string& name) {
    std::string error;
    std::optional<ScreenImage> screen = ScreenImage::Capture(error);
    EXPECT_TRUE(screen.has_value()) << error;
    if (!screen) return {};
    screen->SavePpm(ZYVO_SCREENSHOT_DIR "/" + screenshotPrefix_ + name + ".ppm");
    return *screen;
  }

  XvfbDisplay display_;
  TempProfile profile_;

 private:
  std::string screenshotPrefix_;
};

}  // namespace zyvo::testing
