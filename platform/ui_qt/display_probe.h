// Whether Qt can open a platform here. A Qt program whose platform cannot
// be opened (no X server behind DISPLAY, no compositor behind
// WAYLAND_DISPLAY, a missing plugin) aborts; a host that merely asked for a
// dialog must not, so the module checks first and declines instead.
#pragma once

#include <string>
#include <vector>

namespace zyvo::ui::qt {

struct DisplayChoice {
  bool usable = false;
  // The platform to name to Qt; empty: the one QT_QPA_PLATFORM names.
  std::string platform;
  std::string reason;  // why it is not usable
};

// From the environment and the folders that hold Qt's platform plugins
// (Qt's own, then QT_QPA_PLATFORM_PLUGIN_PATH and QT_PLUGIN_PATH/platforms):
// - QT_QPA_PLATFORM set ("offscreen", "xcb", "wayland;xcb", ...): usable when
//   one of the platforms it lists has its plugin and, for xcb and wayland,
//   a server that accepts a connection; Qt is left to read the variable.
// - Unset: xcb when DISPLAY names an X server that accepts a connection,
//   wayland when WAYLAND_DISPLAY names a compositor's socket that does (in
//   that order, or the other way round in a Wayland session), each only with
//   its plugin; the platform is then named to Qt, since Qt's own choice from
//   the session type may be one that cannot be opened.
DisplayChoice ChooseDisplay(const std::string& qtPluginFolder);

// Whether an X server accepts connections at display (the DISPLAY form
// "[host]:number[.screen]"): the local socket (abstract, then in
// /tmp/.X11-unix) for no host or "unix", TCP port 6000 + number otherwise.
bool XServerAnswers(const std::string& display);
// Whether a Wayland compositor accepts connections at name (WAYLAND_DISPLAY:
// a path, or a name in XDG_RUNTIME_DIR).
bool WaylandCompositorAnswers(const std::string& name);

}  // namespace zyvo::ui::qt
