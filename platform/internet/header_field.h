// The one check of text that goes into a header line of a request (a URL, a
// referer, an agent, a header block's line): it must not break out of it.
#pragma once

#include <string_view>

#include "runtime/internal_api.h"

namespace zyvo::internet {

// True when the text holds no carriage return, line feed or NUL.
ZYVO_INTERNAL bool IsHeaderSafe(std::u16string_view text);

}  // namespace zyvo::internet
