#include "net/reply_scanner.h"

#include <algorithm>

#include "files/path_tests.h"

namespace mivora::net {
namespace {

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

char16_t FoldAsciiCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

std::u16string_view TrimWhiteSpace(std::u16string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::u16string> ReadReplyFile(const std::string& path, std::size_t maxBytes) {
  // A reply file read back line by line and joined without separators gives
  // exactly its bytes, so it is read whole; each byte is one character.
  const std::optional<std::string> bytes = zyvo::files::ReadWholeFile(path, maxBytes);
  if (!bytes) return std::nullopt;
  std::u16string text;
  text.reserve(bytes->size());
  for (const char byte : *bytes) text.push_back(static_cast<unsigned char>(byte));
  return text;
}

std::u16string BlankQuotesAndBrackets(std::u16string_view text) {
  std::u16string blanked(text);
  std::replace_if(blanked.begin(), blanked.end(), [](char16_t c) { return c == u'"' || c == u'[' || c == u']'; }, u' ');
  return blanked;
}

std::u16string PrepareReply(std::u16string_view text) { return BlankQuotesAndBrackets(TrimWhiteSpace(text)); }

ReplyPairs ScanJsonPairs(std::u16string_view preparedText) {
  ReplyPairs pairs;
  std::u16string_view s = preparedText;
  std::size_t p = s.find_first_of(kReplyDelimiters);
  while (p != std::u16string_view::npos) {
    const std::u16string_view key = TrimWhiteSpace(s.substr(0, p));
    if (!key.empty()) {
      s.remove_prefix(p + 1);  // the key and its delimiter
      p = s.find_first_of(kReplyDelimiters);
      // A value needs a delimiter after it; what runs to the end is not one.
      const std::u16string_view value =
          p == std::u16string_view::npos ? std::u16string_view() : TrimWhiteSpace(s.substr(0, p));
      pairs.push_back({std::u16string(key), std::u16string(value)});
      if (p == std::u16string_view::npos) break;
    }
    s.remove_prefix(p + 1);  // what was just read and its delimiter
    p = s.find_first_of(kReplyDelimiters);
  }
  return pairs;
}

ReplyPairs ScanQuotedPairs(std::u16string_view text) {
  ReplyPairs pairs;
  // The text before the first brace is no key: scanning starts at the brace.
  std::size_t p = text.find(u'{');
  if (p == std::u16string_view::npos) return pairs;
  std::u16string_view s = text.substr(p);
  p = 0;
  while (p != std::u16string_view::npos) {
    std::u16string key(s.substr(0, p));
    std::erase(key, u'"');
    key = std::u16string(TrimWhiteSpace(key));
    s.remove_prefix(p + 1);  // the key and its delimiter
    if (!key.empty()) {
      const std::size_t open = s.find(u'"');
      const std::size_t close = open == std::u16string_view::npos ? open : s.find(u'"', open + 1);
      if (close == std::u16string_view::npos) {
        pairs.push_back({std::move(key), u""});
        break;
      }
      pairs.push_back({std::move(key), std::u16string(TrimWhiteSpace(s.substr(open + 1, close - open - 1)))});
      s.remove_prefix(close + 1);
    }
    p = s.find_first_of(kReplyDelimiters);
  }
  return pairs;
}

bool ReplyKeyEquals(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}

std::u16string FindReplyValue(const ReplyPairs& pairs, std::u16string_view key) {
  const auto last = std::find_if(pairs.rbegin(), pairs.rend(),
                                 [key](const ReplyPair& pair) { return ReplyKeyEquals(pair.key, key); });
  return last == pairs.rend() ? std::u16string() : last->value;
}

bool IsErrorReply(const ReplyPairs& pairs) {
  return std::ranges::any_of(pairs, [](const ReplyPair& pair) { return ReplyKeyEquals(pair.key, u"error"); });
}

}  // namespace mivora::net
