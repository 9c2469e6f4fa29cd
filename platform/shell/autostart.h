// The programs the desktop session starts at the user's sign-in: one desktop
// entry per name in the user's autostart folder, $XDG_CONFIG_HOME/autostart.
#pragma once

#include <string>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::shell {

// $XDG_CONFIG_HOME/autostart/<name>.desktop
ZYVO_INTERNAL std::string AutostartEntryPath(const std::string& name);

// Writes (or replaces, as a whole) the entry that starts command, the program
// and its arguments, each taken as it is (nothing is expanded or split), under
// the title shown in the desktop's list of programs started at sign-in. False
// when the entry could not be written, or when the title or a word of the
// command holds a line break, which no entry can carry; nothing is written
// then.
ZYVO_INTERNAL bool WriteAutostartEntry(const std::string& name, const std::string& title,
                                       const std::vector<std::string>& command);

// Removes the entry; true when it is gone, also when it never was there.
ZYVO_INTERNAL bool RemoveAutostartEntry(const std::string& name);

}  // namespace zyvo::shell
