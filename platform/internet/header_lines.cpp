/*
 * Turns a caller's UTF-16 header block into UTF-8 name and value pairs, and those pairs into the
 * text curl takes. A block is cut at each CRLF and every piece is checked before any is handed
 * over, so one bad line refuses the whole block.
 */
#include "internet/header_lines.h"

#include <strings.h>

#include "runtime/utf.h"

namespace zyvo::internet {
namespace {

// Allows 0x21 to 0x7E except the colon, so "Name : x" is refused for the blank before its colon.
bool IsNameCharacter(char16_t c) { return c > 0x20 && c < 0x7F && c != u':'; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool ParseLine(std::u16string_view text, HeaderLine& line) {
  if (!IsHeaderSafe(text)) return false;
  // The first colon divides the line; later ones belong to the value, as in "Host: a:80".
  const std::size_t colon = text.find(u':');
  if (colon == 0 || colon == std::u16string_view::npos) return false;
  for (char16_t c : text.substr(0, colon))
    if (!IsNameCharacter(c)) return false;
  std::u16string_view value = text.substr(colon + 1);
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  line.name = Utf16ToUtf8(text.substr(0, colon));
  line.value = Utf16ToUtf8(value);
  return true;
}

}  // namespace

bool ParseHeaderBlock(LPCWSTR text, DWORD length, std::vector<HeaderLine>& lines) {
  if (!text || length == 0) return true;
  std::u16string_view block(text, length == static_cast<DWORD>(-1) ? Utf16Length(text) : length);
  while (block.ends_with(u"\r\n")) block.remove_suffix(2);
  // Collected apart from the caller's lines, which stay untouched if a later line is malformed.
  std::vector<HeaderLine> parsed;
  while (!block.empty()) {
    const std::size_t end = block.find(u"\r\n");
    HeaderLine line;
    if (!ParseLine(block.substr(0, end), line)) return false;  // also an empty line between lines
    parsed.push_back(std::move(line));
    if (end == std::u16string_view::npos) break;
    block.remove_prefix(end + 2);
  }
  lines.insert(lines.end(), parsed.begin(), parsed.end());
  return true;
}

bool HasHeader(const std::vector<HeaderLine>& lines, std::string_view name) {
  // Sizes are compared first, since strncasecmp looks only at that many characters and would let
  // "Content-Type-X" match "Content-Type".
  for (const HeaderLine& line : lines)
    if (line.name.size() == name.size() && strncasecmp(line.name.data(), name.data(), name.size()) == 0)
      return true;
  return false;
}

std::string CurlHeaderLine(const HeaderLine& line) {
  return line.value.empty() ? line.name + ";" : line.name + ": " + line.value;
}

}  // namespace zyvo::internet
