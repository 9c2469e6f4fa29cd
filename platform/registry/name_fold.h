// Case folding of key and value names: two names are the same name when their
// folded forms are equal. Full Unicode folding, so non-ASCII names fold too.
#pragma once

#include <string>
#include <string_view>

namespace zyvo::registry {

std::u16string FoldName(std::u16string_view name);

}  // namespace zyvo::registry
