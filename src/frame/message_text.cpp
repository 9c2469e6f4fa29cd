/*
 * Expands a template in one left-to-right pass that never rereads its output, so a "%1" inside an
 * inserted text stays as it is.
 */
#include "frame/message_text.h"

#include <vector>

namespace mivora {

std::u16string FormatMessageText(std::u16string_view pattern, std::initializer_list<std::u16string_view> inserts) {
  const std::vector<std::u16string_view> texts(inserts);
  std::u16string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c != u'%' || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    const char16_t next = pattern[i + 1];
    if (next == u'%') {
      out += u'%';
      ++i;
    } else if (next >= u'1' && next <= u'9' && static_cast<std::size_t>(next - u'1') < texts.size()) {
      // With two inserts "%2" takes texts[1], while "%3" fails the size test and is copied as
      // written.
      out += texts[next - u'1'];
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace mivora
