// The order of version texts and service-pack levels. Texts made of
// dot-separated decimal numbers ("10.0", "9.3", "10") compare number by
// number, so 10.0 comes after 9.3 and level 10 after level 9; a text with
// fewer numbers comes first when the others are equal (10 before 10.0).
// Any other pair of texts compares by UTF-16 code units.
#pragma once

#include <string_view>

namespace mivora::updates {

// Negative, zero or positive as a comes before, with or after b.
int CompareVersions(std::u16string_view a, std::u16string_view b);

}  // namespace mivora::updates
