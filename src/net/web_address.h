// Whether a location is a web address or a local path.
#pragma once

#include <string_view>

namespace mivora::net {

// After leading white space, the text begins with "www.", "http:" or "https:"
// in any case.
bool IsWebAddress(std::u16string_view location);

// text begins with prefix, ASCII letters compared without regard to case;
// prefix is given in lower case.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);

}  // namespace mivora::net
