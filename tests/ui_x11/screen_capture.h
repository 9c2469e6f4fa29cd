// What reached the screen of an X server, read back as a user's screenshot
// tool reads it: xwd -root, parsed from its window dump format.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zyvo::testing {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

class ScreenImage {
 public:
  // The whole screen of the display that DISPLAY names; empty with the
  // reason in error when xwd fails or writes what cannot be read.
  static std::optional<ScreenImage> Capture(std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb At(int x, int y) const;
  // How many pixels of rect (clipped to the screen) satisfy test.
  int Count(const Rect& rect, const std::function<bool(Rgb)>& test) const;
  // Saves it as a binary PPM, for looking at a failure.
  bool SavePpm(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgb> pixels_;
};

// Pixels that are black, as xwd reads what nothing was painted on.
inline bool IsBlack(Rgb c) { return c.red < 8 && c.green < 8 && c.blue < 8; }
// Pixels of drawn text on a light dialog background.
inline bool IsInk(Rgb c) { return c.red + c.green + c.blue < 3 * 110 && !IsBlack(c); }
inline bool IsLight(Rgb c) { return c.red > 200 && c.green > 200 && c.blue > 200; }

}  // namespace zyvo::testing
