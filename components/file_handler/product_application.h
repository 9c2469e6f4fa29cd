// The installed product application that opens the files the handler is
// given: in the installation folder of the newest installed Corvel, else of
// the newest installed Voyel (from the installed product enumerator), the
// program bin/Plotra, else bin/Qx; the first of these that can be run.
#pragma once

#include <optional>
#include <string>

namespace zyvo::filehandler {

std::optional<std::string> ProductApplication();

}  // namespace zyvo::filehandler
