/*
 * Plays the user by running one xdotool command per action, each through Run, which turns a
 * failing exit code into no value. The input methods report just that success or failure, while
 * the window queries parse the printed text. The two waiting methods repeat the same search until
 * its result changes or the time is up. Window ids are passed around as the decimal strings
 * xdotool prints.
 */
#include "x_user.h"

#include <sstream>
#include <thread>

#include "run_program.h"

namespace zyvo::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);

}  // namespace

std::optional<std::string> XUser::Run(const std::vector<std::string>& words) {
  const ProgramResult result = RunProgram("xdotool", words);
  if (result.exitCode != 0) return std::nullopt;
  return result.output;
}

std::optional<std::string> XUser::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The search comes before the deadline check, so even a zero timeout looks once.
  do {
    if (const auto found = Run({"search", "--onlyvisible", "--name", title})) {
      std::istringstream words(*found);
      // Takes the first word made of digits alone, so other text in the output is not mistaken for
      // a window id.
      for (std::string word; words >> word;)
        if (word.find_first_not_of("0123456789") == std::string::npos) return word;
    }
    std::this_thread::sleep_for(kPollInterval);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool XUser::WaitUntilGone(const std::string& title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    // Relies on xdotool search exiting with an error when no window matches.
    if (!Run({"search", "--onlyvisible", "--name", title})) return true;
    std::this_thread::sleep_for(kPollInterval);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string XUser::Title(const std::string& window) {
  std::string title = Run({"getwindowname", window}).value_or("");
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

Rect XUser::Geometry(const std::string& window) {
  // Stays all zeros when xdotool fails, so a caller can tell by the zero size.
  Rect rect;
  std::istringstream lines(Run({"getwindowgeometry", "--shell", window}).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    // The output is NAME=value lines: WIDTH=400 sets the width to 400, and names not listed below
    // are ignored.
    const int value = std::atoi(line.c_str() + equals + 1);
    if (name == "X") rect.x = value;
    if (name == "Y") rect.y = value;
    if (name == "WIDTH") rect.width = value;
    if (name == "HEIGHT") rect.height = value;
  }
  return rect;
}

// With --sync xdotool returns once the window has the focus, so keys sent next do not go
// elsewhere.
bool XUser::Focus(const std::string& window) { return Run({"windowfocus", "--sync", window}).has_value(); }

bool XUser::Type(const std::string& text) { return Run({"type", "--delay", "40", text}).has_value(); }

bool XUser::Key(const std::string& key) { return Run({"key", "--delay", "40", key}).has_value(); }

// Move and click are one xdotool command, and --sync holds the click back until the pointer has
// moved.
bool XUser::Click(int x, int y) {
  return Run({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}).has_value();
}

bool XUser::RightClick(int x, int y) {
  return Run({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "3"}).has_value();
}

}  // namespace zyvo::testing
