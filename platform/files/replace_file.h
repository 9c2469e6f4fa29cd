// Replacing a text file as a whole: written beside it, then renamed over it,
// so a reader sees the old text or the new one, never a part.
#pragma once

#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

ZYVO_INTERNAL bool ReplaceFile(const std::string& path, const std::string& text);

}  // namespace zyvo::files
