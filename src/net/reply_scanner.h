// Reading the portal's JSON replies. The library does not build a tree: a reply
// is flattened into key/value pairs by a delimiter scan, and keys are looked up
// without regard to case. Callers decide success or failure by the keys they
// find; scanning itself never fails, and malformed text only gives fewer or odd
// pairs.
//
// The scan's rules that callers rely on:
// - nesting is flattened: a key followed by an object gets an empty value, and
//   the object's own pairs follow in order;
// - a value ends at its first delimiter, so a message holding a colon or a
//   comma keeps only the text before it;
// - quotes and array brackets never reach the pairs (PrepareReply blanks them);
// - numbers, true, false and null come out as their text.
//
// White space here means space, tab, line feed, vertical tab, form feed and
// carriage return; no other character is trimmed. Key comparison folds only
// the ASCII letters, so no non-ASCII look-alike (the Kelvin sign, the long s)
// ever matches a key such as "token".
//
// All functions are pure and may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivora::net {

struct ReplyPair {
  std::u16string key;    // never empty, trimmed
  std::u16string value;  // trimmed, possibly empty
  bool operator==(const ReplyPair&) const = default;
};
// The pairs in the order found in the reply.
using ReplyPairs = std::vector<ReplyPair>;

// The characters that end a key or a value: colon, line feed, left brace,
// right brace and comma.
inline constexpr std::u16string_view kReplyDelimiters = u":\n{},";

// The text of a saved reply file: every byte becomes one character of the same
// value (no UTF-8 decoding, no line-end translation; NUL bytes are kept).
// Empty optional when the file cannot be opened or read, or holds more than
// maxBytes.
std::optional<std::u16string> ReadReplyFile(const std::string& path, std::size_t maxBytes = SIZE_MAX);

// The text without white space at either end.
std::u16string_view TrimWhiteSpace(std::u16string_view text);

// Replaces every double quote, left bracket and right bracket by a space.
std::u16string BlankQuotesAndBrackets(std::u16string_view text);

// Trims white space at both ends, then blanks quotes and brackets.
std::u16string PrepareReply(std::u16string_view text);

// Flattens prepared reply text into pairs. Text after the last delimiter is
// ignored.
ReplyPairs ScanJsonPairs(std::u16string_view preparedText);

// Scans reply text whose values may hold delimiters (an address template holds
// a colon after its scheme and braces around its placeholders). The text is
// not prepared: quotes mark the values. Scanning starts at the first left
// brace (none: no pairs); each key is the text up to the next delimiter, its
// double quotes removed, trimmed; its value is the text between the next two
// double quotes, trimmed, and may hold any delimiter. Scanning goes on at the
// first delimiter after the value's closing quote. A key with no quoted value
// after it is the last pair, with an empty value. So only quoted values come
// out whole: a number or literal value ends the scan's sense of the reply.
ReplyPairs ScanQuotedPairs(std::u16string_view text);

// Whether two keys are equal without regard to (ASCII) case.
bool ReplyKeyEquals(std::u16string_view a, std::u16string_view b);

// The value of the last pair whose key equals key without regard to case;
// empty when there is none.
std::u16string FindReplyValue(const ReplyPairs& pairs, std::u16string_view key);

// An error reply holds an "error" key (in any case); its "message" and
// "details" values carry the server's explanation.
bool IsErrorReply(const ReplyPairs& pairs);

}  // namespace mivora::net
