// Conversions between UTF-8 (Linux texts) and UTF-16 (automation strings).
// Invalid sequences become U+FFFD; nothing throws but std::bad_alloc.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"

namespace zyvo {

ZYVO_INTERNAL std::u16string Utf8ToUtf16(std::string_view text);
// For names that must stay apart: nothing when text is not valid UTF-8, where
// the replacement would make different texts equal.
ZYVO_INTERNAL std::optional<std::u16string> Utf8ToUtf16Exactly(std::string_view text);
ZYVO_INTERNAL std::string Utf16ToUtf8(std::u16string_view text);
// Length of a null-terminated UTF-16 string; 0 for null.
ZYVO_INTERNAL std::size_t Utf16Length(const char16_t* text);

}  // namespace zyvo
