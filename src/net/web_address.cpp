#include "net/web_address.h"

namespace mivora::net {
namespace {

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

}  // namespace

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsWebAddress(std::u16string_view location) {
  std::size_t start = 0;
  while (start < location.size() && IsWhiteSpace(location[start])) ++start;
  const std::u16string_view rest = location.substr(start);
  return StartsWithIgnoringCase(rest, u"www.") || StartsWithIgnoringCase(rest, u"http:") ||
         StartsWithIgnoringCase(rest, u"https:");
}

}  // namespace mivora::net
