// Replacing a text file as a whole: written beside it, then renamed over it,
// so a reader sees the old text or the new one, never a part.
#pragma once

#include <string>

namespace zyvo::filehandler {

bool ReplaceFile(const std::string& path, const std::string& text);

}  // namespace zyvo::filehandler
