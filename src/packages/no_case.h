// Comparisons of names and type texts without regard to case, for the ASCII
// letters (the names of package info elements, type texts and member names
// are ASCII).
#pragma once

#include <string_view>

namespace mivora::packages {

inline char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

inline bool StartsWithNoCase(std::u16string_view text, std::u16string_view start) {
  return text.size() >= start.size() && EqualsNoCase(text.substr(0, start.size()), start);
}

}  // namespace mivora::packages
