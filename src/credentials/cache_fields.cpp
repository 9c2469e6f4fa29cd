/*
 * Joins fields into one text and splits it again, with a backslash escape that both functions must
 * treat alike.
 */
#include "credentials/cache_fields.h"

namespace mivora::credentials {

std::u16string JoinCacheFields(const std::vector<std::u16string>& fields) {
  std::u16string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += u'|';
    for (char16_t c : fields[i]) {
      // The fields "a|b" and "c" become a\|b|c.
      if (c == u'|' || c == u'\\') text += u'\\';
      text += c;
    }
  }
  return text;
}

std::vector<std::u16string> SplitCacheFields(std::u16string_view text, std::size_t limit) {
  std::vector<std::u16string> fields(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Escapes are handled before separators, so an escaped "|" never starts a field; they are also
    // undone in the last field, once the limit is reached.
    if (c == u'\\' && i + 1 < text.size()) {
      fields.back() += text[++i];
    } else if (c == u'|' && fields.size() < limit) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace mivora::credentials
