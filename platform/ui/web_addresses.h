// The web addresses in a text, as a rich edit with automatic address
// detection finds and shows them as links.
//
// An address begins with "http://", "https://", "ftp://", "mailto:" or
// "www." (any case) at the start of the text or after a character that is no
// letter or digit, and runs up to the next white space, control character or
// one of < > " { } | \ ^ `; punctuation that ends it (. , ; : ! ? ' " ) ])
// is not part of it. A prefix with nothing after it is no address.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/internal_api.h"
#include "ui/rich_text.h"

namespace zyvo::ui {

// In the order they appear.
ZYVO_INTERNAL std::vector<TextRange> FindWebAddresses(std::u16string_view text);

}  // namespace zyvo::ui
