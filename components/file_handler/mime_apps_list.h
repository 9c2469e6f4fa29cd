// The user's choices of default applications: the [Default Applications]
// section of $XDG_CONFIG_HOME/mimeapps.list, read and written line by line so
// that everything else in the file stays as it was.
#pragma once

#include <optional>
#include <string>

namespace zyvo::filehandler {

std::string UserMimeAppsList();

// The user's own entry for the MIME type ("a.desktop;b.desktop;" as
// written), or nothing when the file has none.
std::optional<std::string> UserDefaultEntry(const std::string& mimeType);

// Writes the entry back as it was, or removes it for nothing; false when the
// file cannot be written.
bool RestoreUserDefaultEntry(const std::string& mimeType, const std::optional<std::string>& entry);

// The first desktop file an entry names.
std::string FirstDesktopFile(const std::string& entry);

}  // namespace zyvo::filehandler
