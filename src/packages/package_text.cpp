/*
 * Walks the bytes once, with the lead byte choosing the sequence length and so how far to advance.
 * Continues confirms that the trailing bytes exist and are continuation bytes before the third and
 * fourth are read. Input that no branch accepts ends the loop, and the text decoded so far is
 * returned.
 */
#include "packages/package_text.h"

namespace mivora::packages {
namespace {

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Bytes at `at` onwards that are there and are continuation bytes.
bool Continues(std::string_view bytes, std::size_t at, std::size_t count) {
  if (bytes.size() < at + count) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (!IsContinuation(static_cast<unsigned char>(bytes[i]))) return false;
  return true;
}

}  // namespace

std::u16string DecodePackageText(std::string_view bytes) {
  std::u16string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Zero stands in for a missing second byte; Continues then fails, so it never reaches the
    // text.
    const auto second = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if (lead == 0) break;
    if (lead < 0x80) {
      text += static_cast<char16_t>(lead);
      i += 1;
    } else if (lead >= 0xC2 && lead <= 0xDF && Continues(bytes, i + 1, 1)) {
      text += static_cast<char16_t>(((lead & 0x1F) << 6) | (second & 0x3F));
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && Continues(bytes, i + 1, 2) && (lead != 0xE0 || second >= 0xA0)) {
      const auto third = static_cast<unsigned char>(bytes[i + 2]);
      text += static_cast<char16_t>(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
      i += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4 && Continues(bytes, i + 1, 3) && (lead != 0xF0 || second >= 0x90) &&
               (lead != 0xF4 || second <= 0x8F)) {
      const auto third = static_cast<unsigned char>(bytes[i + 2]);
      const auto fourth = static_cast<unsigned char>(bytes[i + 3]);
      const char32_t c = ((lead & 0x07) << 18) | ((second & 0x3F) << 12) | ((third & 0x3F) << 6) | (fourth & 0x3F);
      // Subtracting 0x10000 leaves 20 bits, ten for each half: F0 9F 98 80 gives c = 0x1F600, then
      // 0xF600, so 0xD83D and 0xDE00. The bounds on the second byte keep c within 0x10000 to
      // 0x10FFFF.
      text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      i += 4;
    } else {
      break;
    }
  }
  return text;
}

}  // namespace mivora::packages
