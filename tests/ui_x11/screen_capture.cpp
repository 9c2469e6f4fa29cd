/*
 * Runs xwd, takes its dump of the root window apart and keeps the screen as rows of 8-bit colours
 * that can be counted or saved. Capture reads the whole dump into memory, decodes the header,
 * checks format and sizes, and only then turns each pixel into an Rgb through the header's colour
 * masks. Count and SavePpm work on that stored copy, so later changes on the screen do not affect
 * an image already taken.
 */
#include "screen_capture.h"

#include <array>
#include <cstdio>
#include <fstream>

namespace zyvo::testing {
namespace {

// The fields of an X window dump's header (big-endian 32-bit words) that are read.
enum HeaderField {
  kHeaderSize = 0,
  kPixmapFormat = 2,
  kWidth = 4,
  kHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColourCount = 19,
  kHeaderWords = 25,
};
constexpr std::uint32_t kZPixmap = 2;
constexpr std::size_t kColourEntrySize = 12;

std::uint32_t BigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Moves the mask down to bit 0 and scales the field to 0..255, whatever its width. With mask
// 0xf800 the shift is 11 and the mask becomes 31, so a field of 16 gives 16 * 255 / 31 = 131. A
// zero mask returns early, since the loop would never meet a set bit.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
}

std::string ReadXwd() {
  std::string bytes;
  FILE* pipe = popen("xwd -root -silent 2>/dev/null", "r");
  if (!pipe) return bytes;
  std::array<char, 65536> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) bytes.append(buffer.data(), n);
  // A failing xwd may already have written part of a dump, so its output is dropped and Capture
  // sees it as no image.
  if (pclose(pipe) != 0) bytes.clear();
  return bytes;
}

}  // namespace

std::optional<ScreenImage> ScreenImage::Capture(std::string& error) {
  const std::string bytes = ReadXwd();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < kHeaderWords * 4) {
    error = "xwd -root gave no image";
    return std::nullopt;
  }
  std::uint32_t header[kHeaderWords];
  for (int i = 0; i < kHeaderWords; ++i) header[i] = BigEndian(data + 4 * i);
  // 32-bit pixels when xwd read the screen at once, 24-bit ones when it put
  // the image together window by window.
  const std::uint32_t pixelBytes = header[kBitsPerPixel] / 8;
  if (header[kPixmapFormat] != kZPixmap || (header[kBitsPerPixel] != 32 && header[kBitsPerPixel] != 24)) {
    error = "xwd -root gave a dump of another format than 24- or 32-bit pixels";
    return std::nullopt;
  }
  ScreenImage image;
  image.width_ = static_cast<int>(header[kWidth]);
  image.height_ = static_cast<int>(header[kHeight]);
  // The header size in the dump also covers the window name after the fixed words, so the pixels
  // are found from it and the colour table, not from kHeaderWords.
  const std::size_t offset = header[kHeaderSize] + header[kColourCount] * kColourEntrySize;
  const std::size_t line = header[kBytesPerLine];
  // The pixel loop below relies on both checks: all rows lie within the bytes read, and a row's
  // pixels fit in its line, which may be longer because of padding.
  if (bytes.size() < offset + line * static_cast<std::size_t>(image.height_) ||
      line < pixelBytes * static_cast<std::size_t>(image.width_)) {
    error = "xwd -root gave a short image";
    return std::nullopt;
  }
  const bool mostSignificantFirst = header[kByteOrder] != 0;
  image.pixels_.reserve(static_cast<std::size_t>(image.width_) * image.height_);
  for (int y = 0; y < image.height_; ++y)
    for (int x = 0; x < image.width_; ++x) {
      const unsigned char* p = data + offset + y * line + pixelBytes * static_cast<std::size_t>(x);
      // For 24-bit pixels, p[0] is shifted by 16 when the most significant byte comes first, and
      // by 0 otherwise.
      std::uint32_t pixel = 0;
      for (std::uint32_t i = 0; i < pixelBytes; ++i)
        pixel |= std::uint32_t{p[i]} << 8 * (mostSignificantFirst ? pixelBytes - 1 - i : i);
      image.pixels_.push_back({Channel(pixel, header[kRedMask]), Channel(pixel, header[kGreenMask]),
                               Channel(pixel, header[kBlueMask])});
    }
  return image;
}

// Does no range check: x and y must lie within the image, as Count's clipping ensures.
Rgb ScreenImage::At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

int ScreenImage::Count(const Rect& rect, const std::function<bool(Rgb)>& test) const {
  int count = 0;
  // A rect with x = -4 and width 10 counts columns 0 to 5; one wholly off the screen, or an empty
  // image, counts 0.
  for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, height_); ++y)
    for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, width_); ++x)
      if (test(At(x, y))) ++count;
  return count;
}

bool ScreenImage::SavePpm(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width_ << " " << height_ << "\n255\n";
  for (const Rgb& c : pixels_) out.put(static_cast<char>(c.red)).put(static_cast<char>(c.green)).put(static_cast<char>(c.blue));
  return static_cast<bool>(out);
}

}  // namespace zyvo::testing
