// Whether a location is a web address or a local path.
#pragma once

#include <string_view>

namespace mivora::net {

// After leading white space, the text begins with "www.", "http:" or "https:"
// in any case.
bool IsWebAddress(std::u16string_view location);

}  // namespace mivora::net
