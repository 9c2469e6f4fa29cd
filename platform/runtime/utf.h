// Conversions between UTF-8 (Linux texts) and UTF-16 (automation strings).
// Invalid sequences become U+FFFD; nothing throws but std::bad_alloc.
#pragma once

#include <string>
#include <string_view>

#include "runtime/internal_api.h"

namespace zyvo {

ZYVO_INTERNAL std::u16string Utf8ToUtf16(std::string_view text);
ZYVO_INTERNAL std::string Utf16ToUtf8(std::u16string_view text);
// Length of a null-terminated UTF-16 string; 0 for null.
ZYVO_INTERNAL std::size_t Utf16Length(const char16_t* text);

}  // namespace zyvo
