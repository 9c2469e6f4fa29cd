// The text of a package member: UTF-8 bytes decoded into UTF-16 up to the
// first zero byte or the first sequence that is not valid (an overlong form,
// a stray continuation byte, a sequence cut short), where the text ends.
// Two-, three- and four-byte sequences are decoded; a four-byte one (a
// character beyond the Basic Multilingual Plane) gives a surrogate pair.
#pragma once

#include <string>
#include <string_view>

namespace mivora::packages {

std::u16string DecodePackageText(std::string_view bytes);

}  // namespace mivora::packages
