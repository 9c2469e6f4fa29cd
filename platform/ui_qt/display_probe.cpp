/*
 * Finds out whether Qt can open a display before it is asked to, and says why not. ChooseDisplay
 * lists candidate platforms from the environment and takes the first for which Obstacle finds
 * nothing: its plugin file must exist and, for X11 and Wayland, a server must accept a connection.
 * Probes just connect and close again; no protocol is spoken. Each connection attempt has a time
 * limit, so a silent server delays the choice but can't hang it.
 */
#include "ui_qt/display_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace zyvo::ui::qt {
namespace {

constexpr int kConnectMilliseconds = 2000;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// A connection attempt that gives up after kConnectMilliseconds.
bool Connects(int family, const sockaddr* address, socklen_t length) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool connected = connect(fd, address, length) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // A pending connection becomes writable when it fails too; SO_ERROR tells which of the two
    // happened. A timeout makes poll return 0 and counts as no answer.
    connected = poll(&wait, 1, kConnectMilliseconds) == 1 &&
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  close(fd);
  return connected;
}

// abstract: the name lives in the abstract namespace, not in the file system.
bool LocalSocketAnswers(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte, which the zeroed address already has.
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // The length is part of an abstract name, so it must be exact. For "/tmp/.X11-unix/X0", 17
  // characters, both kinds add one byte: the leading zero or the closing one.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return Connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool TcpAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool answers = false;
  // A host can have several addresses; they are tried in turn until one answers, each with its own
  // time limit.
  for (addrinfo* a = found; a && !answers; a = a->ai_next) answers = Connects(a->ai_family, a->ai_addr, a->ai_addrlen);
  freeaddrinfo(found);
  return answers;
}

bool HasPlugin(const std::vector<std::string>& folders, const std::string& platform) {
  const std::string prefix = "libq" + platform;
  for (const std::string& folder : folders) {
    std::error_code error;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string file = entry.path().filename().string();
      // Matching by prefix lets "wayland" find plugins such as libqwayland-egl.so and
      // libqwayland-generic.so.
      if (file.rfind(prefix, 0) == 0 && file.ends_with(".so")) return true;
    }
  }
  return false;
}

std::vector<std::string> PluginFolders(const std::string& qtPluginFolder) {
  std::vector<std::string> folders{qtPluginFolder + "/platforms"};
  // This variable names the platform plugins' folder itself, while QT_PLUGIN_PATH lists roots that
  // have a platforms folder below them.
  if (const std::string extra = Variable("QT_QPA_PLATFORM_PLUGIN_PATH"); !extra.empty()) folders.push_back(extra);
  for (const std::string& folder : Split(Variable("QT_PLUGIN_PATH"), ':')) folders.push_back(folder + "/platforms");
  return folders;
}

// Why platform cannot be opened here; empty when it can.
std::string Obstacle(const std::string& platform, const std::vector<std::string>& pluginFolders) {
  // For platforms other than xcb and wayland, such as offscreen, the plugin is all that is
  // checked.
  if (!HasPlugin(pluginFolders, platform)) return "Qt has no " + platform + " platform plugin";
  if (platform == "xcb") {
    const std::string display = Variable("DISPLAY");
    if (display.empty()) return "DISPLAY is not set";
    if (!XServerAnswers(display)) return "no X server answers at DISPLAY=" + display;
  }
  if (platform == "wayland") {
    const std::string name = Variable("WAYLAND_DISPLAY");
    if (name.empty()) return "WAYLAND_DISPLAY is not set";
    if (!WaylandCompositorAnswers(name)) return "no Wayland compositor answers at WAYLAND_DISPLAY=" + name;
  }
  return {};
}

}  // namespace

bool XServerAnswers(const std::string& display) {
  // Split at the last colon: "localhost:10.0" gives the host localhost and display 10, the screen
  // after the dot is ignored, and the port is 6010.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  char* end = nullptr;
  const long number = std::strtol(rest.c_str(), &end, 10);
  // 59535 is the largest display number whose port, 6000 higher, still fits in 65535.
  if (end == rest.c_str() || (*end != '\0' && *end != '.') || number < 0 || number > 59535) return false;
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return LocalSocketAnswers(socket, true) || LocalSocketAnswers(socket, false);
  }
  return TcpAnswers(host, 6000 + static_cast<int>(number));
}

bool WaylandCompositorAnswers(const std::string& name) {
  if (name.empty()) return false;
  if (name.front() == '/') return LocalSocketAnswers(name, false);
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  return !runtime.empty() && LocalSocketAnswers(runtime + "/" + name, false);
}

DisplayChoice ChooseDisplay(const std::string& qtPluginFolder) {
  const std::vector<std::string> folders = PluginFolders(qtPluginFolder);
  const std::string named = Variable("QT_QPA_PLATFORM");
  std::vector<std::string> candidates;
  if (!named.empty()) {
    // Arguments after a colon are cut off, so "wayland;xcb:x" gives wayland and xcb, tried in that
    // order.
    for (const std::string& entry : Split(named, ';')) candidates.push_back(entry.substr(0, entry.find(':')));
  } else if (Variable("XDG_SESSION_TYPE") == "wayland") {
    candidates = {"wayland", "xcb"};
  } else {
    candidates = {"xcb", "wayland"};
  }
  DisplayChoice choice;
  for (const std::string& platform : candidates) {
    const std::string obstacle = Obstacle(platform, folders);
    if (obstacle.empty()) {
      choice.usable = true;
      // Left empty when the variable is set, as Qt reads QT_QPA_PLATFORM itself.
      if (named.empty()) choice.platform = platform;
      return choice;
    }
    // Obstacles are collected in order and stay in reason even if a later candidate is usable, so
    // test usable and not an empty reason.
    choice.reason += (choice.reason.empty() ? "" : "; ") + obstacle;
  }
  // Reached with a value such as ";", which is set but has no parts.
  if (candidates.empty()) choice.reason = "QT_QPA_PLATFORM names no platform";
  return choice;
}

}  // namespace zyvo::ui::qt
