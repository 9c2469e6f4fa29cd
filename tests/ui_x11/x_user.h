// A user at an X server, as xdotool plays one: finds windows by their title,
// types keys into the focused window, clicks with the mouse. Every call acts
// on the display that DISPLAY names and waits for xdotool to finish.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "screen_capture.h"

namespace zyvo::testing {

class XUser {
 public:
  // The first window whose title matches the regular expression, once one
  // is mapped; none after the timeout.
  static std::optional<std::string> WaitForWindow(const std::string& title,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Whether no mapped window has such a title any more, within the timeout.
  static bool WaitUntilGone(const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  static std::string Title(const std::string& window);
  // Where the window is on the screen and how big it is.
  static Rect Geometry(const std::string& window);

  // Gives the window the keyboard focus (there is no window manager to do it).
  static bool Focus(const std::string& window);
  // Types text into the focused window, key by key.
  static bool Type(const std::string& text);
  // Presses and releases keys, such as "Tab", "Return" or "Escape".
  static bool Key(const std::string& key);
  // Moves the mouse to the screen point and clicks the left button there.
  static bool Click(int x, int y);
  // The same with the right button.
  static bool RightClick(int x, int y);

 private:
  static std::optional<std::string> Run(const std::vector<std::string>& words);
};

}  // namespace zyvo::testing
