// Message-style templates of the string resources: %1 to %9 stand for the
// inserted texts and "%%" for one "%". A number without an inserted text, and
// a "%" before anything else, are kept as they stand.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace mivora {

std::u16string FormatMessageText(std::u16string_view pattern, std::initializer_list<std::u16string_view> inserts);

}  // namespace mivora
