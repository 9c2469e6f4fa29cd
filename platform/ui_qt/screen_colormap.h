// Our windows on an X server take the screen's default colormap.
//
// Qt gives every window it makes a colormap of its own, even for the
// screen's default visual. Screen captures that read the screen window by
// window, grouped by visual and colormap (xwd -root and the tools built like
// it), then read a window that lies over another window of ours through the
// lower one, where the server leaves out what covers it: a message box over
// its dialog comes out as a black rectangle although the screen shows it.
// With the screen's default colormap (the same colours for a TrueColor
// visual) such a capture reads the screen as it is.
//
// Qt thread only; does nothing on other platforms or for other visuals.
#pragma once

class QWidget;

namespace zyvo::ui::qt {

// For window (a top-level widget) and every native window Qt makes for it
// later: Qt remakes a window's native window when its flags change.
void UseScreenColormap(QWidget* window);

}  // namespace zyvo::ui::qt
