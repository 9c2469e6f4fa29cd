/*
 * Scans the text once from left to right: where a word can start it looks for a prefix, runs on to
 * the end of the address, trims punctuation and stores the range. Offsets count UTF-16 units and
 * the end is exclusive.
 */
#include "ui/web_addresses.h"

#include <array>

namespace zyvo::ui {
namespace {

// Must be lower case, because only the text's characters are lowered when compared.
constexpr std::array<std::u16string_view, 5> kPrefixes = {u"http://", u"https://", u"ftp://", u"mailto:", u"www."};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Anything from 0x80 up counts as a letter, so a prefix right after "é" starts no address.
bool IsLetterOrDigit(char16_t c) {
  const char16_t lower = Lower(c);
  return (lower >= u'a' && lower <= u'z') || (c >= u'0' && c <= u'9') || c >= 0x80;
}

bool StartsWithPrefix(std::u16string_view text, std::size_t at, std::size_t& length) {
  for (std::u16string_view prefix : kPrefixes) {
    if (text.size() - at < prefix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < prefix.size(); ++i) same = Lower(text[at + i]) == prefix[i];
    if (same) {
      length = prefix.size();
      return true;
    }
  }
  return false;
}

bool EndsAddress(char16_t c) {
  return c <= u' ' || c == 0x7F || c == 0xA0 ||
         std::u16string_view(u"<>\"{}|\\^`").find(c) != std::u16string_view::npos;
}

bool IsTrailingPunctuation(char16_t c) {
  return std::u16string_view(u".,;:!?'\")]").find(c) != std::u16string_view::npos;
}

}  // namespace

std::vector<TextRange> FindWebAddresses(std::u16string_view text) {
  std::vector<TextRange> found;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t prefix = 0;
    const bool startsWord = at == 0 || !IsLetterOrDigit(text[at - 1]);
    if (!startsWord || !StartsWithPrefix(text, at, prefix)) {
      ++at;
      continue;
    }
    std::size_t end = at + prefix;
    while (end < text.size() && !EndsAddress(text[end])) ++end;
    std::size_t last = end;
    while (last > at + prefix && IsTrailingPunctuation(text[last - 1])) --last;
    if (last > at + prefix) found.push_back(TextRange{static_cast<int>(at), static_cast<int>(last)});
    // Goes on from the untrimmed end, so ranges never overlap.
    at = end;
  }
  return found;
}

}  // namespace zyvo::ui
