/*
 * Tests text for characters that would end a header line early.
 */
#include "internet/header_field.h"

namespace zyvo::internet {

// The explicit length 3 keeps the NUL in the set; a plain literal would stop before it.
bool IsHeaderSafe(std::u16string_view text) { return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) == text.npos; }

}  // namespace zyvo::internet
