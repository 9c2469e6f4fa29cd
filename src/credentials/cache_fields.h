// The plain text of the protected caches ("Cache", "ProxyCache"): fields
// joined by "|", each "|" and "\" inside a field written with a backslash
// before it, so that any field (a password with "|") comes back as it went.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mivora::credentials {

std::u16string JoinCacheFields(const std::vector<std::u16string>& fields);

// The fields of text, at most `limit`: text past the limit-th separator stays
// in the last field. A backslash keeps the character after it as it is; one
// at the very end stands for itself.
std::vector<std::u16string> SplitCacheFields(std::u16string_view text, std::size_t limit);

}  // namespace mivora::credentials
