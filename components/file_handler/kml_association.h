// The current user's ".kml" association, made the product family's and put
// back: in the user hive (Software\Classes\.kml and the Mivora.kmlfile class
// with its open command) and on the desktop (a desktop file for this program
// in $XDG_DATA_HOME/applications and the user's default application for the
// KML MIME type, set through xdg-mime).
//
// What both were before the first registration is kept in the user hive
// (Software\ZYVO\Mivora File Handler\KmlBefore: "Class" and "DesktopDefault",
// each missing when there was none), so unregistering puts back exactly that.
// Each side is put back only while it is still the family's: a choice the
// user made since stays.
//
// The desktop side is done first and the user hive last, so that once the
// hive tells the association is (no longer) the family's, both are done.
#pragma once

#include <string>

namespace zyvo::filehandler {

// program is this program's own path, which the open commands start.
// Both return true when every step succeeded.
bool RegisterKml(const std::string& program);
bool UnregisterKml();

// The desktop file's name and its text for the program.
inline constexpr char kDesktopFileName[] = "Mivora.kmlfile.desktop";
std::string DesktopEntry(const std::string& program);

}  // namespace zyvo::filehandler
