/*
 * Sets the default colormap of a window's own screen on its X window, at once and again after each
 * change of native window. UseScreenColormap installs a NativeWindowWatch on the widget, the watch
 * calls Apply on WinIdChange, and Apply passes the X connection and window id to
 * SetScreenColormap.
 */
#include "ui_qt/screen_colormap.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace zyvo::ui::qt {
namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

void SetScreenColormap(xcb_connection_t* connection, xcb_window_t window) {
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
      &std::free);
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  // Either reply is null when its request fails, for instance because the window is already gone.
  if (!attributes || !geometry) return;
  for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
       xcb_screen_next(&screen)) {
    if (screen.data->root != geometry->root) continue;
    // The X server refuses a colormap whose visual differs from the window's, so a window with
    // another visual keeps its own.
    if (attributes->visual != screen.data->root_visual || attributes->colormap == screen.data->default_colormap)
      return;
    const std::uint32_t colormap = screen.data->default_colormap;
    xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
    xcb_flush(connection);
    return;
  }
}

void Apply(QWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // internalWinId() is 0 before a native window exists, whereas winId() would create one here.
  if (!x11 || !x11->connection() || !window->internalWinId()) return;
  SetScreenColormap(x11->connection(), static_cast<xcb_window_t>(window->internalWinId()));
}

// Hears when a window gets a native window (WinIdChange comes for the first
// one too).
class NativeWindowWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WinIdChange) Apply(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void UseScreenColormap(QWidget* window) {
  if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) return;
  // The widget is the filter's parent and deletes it.
  window->installEventFilter(new NativeWindowWatch(window));
  Apply(window);
}

}  // namespace zyvo::ui::qt
