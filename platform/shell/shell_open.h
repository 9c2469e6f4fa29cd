// The shell's "open": hands a file or address to the desktop, which opens it
// with the viewer the user chose for its kind (xdg-open).
#pragma once

#include <functional>
#include <string>

#include "runtime/internal_api.h"

namespace zyvo::shell {

// Starts the desktop's opener for target and returns at once; true when it
// could be started (not whether the viewer found the file). Processes that
// want no desktop (tests) replace the opener below.
ZYVO_INTERNAL bool ShellOpen(const std::string& target);

// Replaces what ShellOpen does for the whole process and returns the previous
// opener; an empty function brings back the desktop's opener.
using Opener = std::function<bool(const std::string& target)>;
ZYVO_INTERNAL Opener ReplaceOpener(Opener opener);

}  // namespace zyvo::shell
