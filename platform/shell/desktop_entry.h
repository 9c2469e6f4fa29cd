// The desktop entry format's rules for what its files hold, so that the
// desktop reads back exactly the program and arguments that were meant.
#pragma once

#include <string>

#include "runtime/internal_api.h"

namespace zyvo::shell {

// One argument of an Exec line: as it is when it holds nothing the format
// reserves, else in double quotes with its quote, backtick, dollar and
// backslash escaped and each "%" doubled; then escaped once more as the
// format's string values are (a backslash doubled).
ZYVO_INTERNAL std::string ExecArgument(const std::string& argument);

}  // namespace zyvo::shell
