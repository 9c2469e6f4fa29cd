/*
 * Converts between UTF-8 and UTF-16 one code point at a time: a decoding step yields a code point
 * and an Append function encodes it in the other form. Both UTF-8 readers share AppendDecoded and
 * differ only in whether malformed input is replaced or ends the conversion.
 */
#include "runtime/utf.h"

namespace zyvo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// What DecodeUtf8 gives for a malformed sequence; no code point has it.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// Picks the shortest form for the code point: U+20AC takes three bytes, E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The 20 bits left after the subtraction are split in halves: U+1F600 leaves 0xF600 and
    // becomes D83D DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (cp >> 10));
    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
}

// Decodes one code point at text[i], advancing i; malformed input yields kMalformed.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  // Needs i inside the text. At least this byte is consumed even on failure, which keeps the loop
  // in AppendDecoded moving.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  // The smallest code point that needs this length; it exposes overlong forms such as C0 80 for
  // zero.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return kMalformed;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) return kMalformed;
    const auto next = static_cast<unsigned char>(text[i]);
    // The unexpected byte is not consumed, since it may begin the next character: C3 41 gives
    // U+FFFD and then "A".
    if ((next & 0xC0) != 0x80) return kMalformed;
    cp = (cp << 6) | (next & 0x3F);
    ++i;
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kMalformed;
  return cp;
}

// Appends text as UTF-16. A malformed sequence becomes U+FFFD, or, when exact,
// stops the conversion with false.
bool AppendDecoded(std::u16string& out, std::string_view text, bool exact) {
  // Enough for the whole result, as no sequence yields more UTF-16 units than it has bytes; four
  // bytes make two units.
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeUtf8(text, i);
    if (cp == kMalformed && exact) return false;
    AppendUtf16(out, cp == kMalformed ? kReplacement : cp);
  }
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  AppendDecoded(out, text, false);
  return out;
}

std::optional<std::u16string> Utf8ToUtf16Exactly(std::string_view text) {
  std::u16string out;
  if (!AppendDecoded(out, text, true)) return std::nullopt;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Undoes the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
      // U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::size_t Utf16Length(const char16_t* text) {
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace zyvo
