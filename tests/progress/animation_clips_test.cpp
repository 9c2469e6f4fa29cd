// The progress dialog's two clips as the library carries them: animated GIFs
// that loop without end, read block by block to their trailer, so a clip
// that is cut or that a back end could not play shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "locale/resource_module.h"
#include "temp_profile.h"
#include "ui/control_state.h"

namespace mivora::progress {
namespace {

struct GifShape {
  bool wellFormed = false;
  int width = 0;
  int height = 0;
  int frames = 0;
  bool loopsWithoutEnd = false;
};

// Walks the GIF89a block structure; wellFormed only when it ends in its trailer.
GifShape ReadGif(std::string_view data) {
  GifShape shape;
  std::size_t at = 0;
  auto byte = [&](std::size_t offset) { return static_cast<std::uint8_t>(data[offset]); };
  auto word = [&](std::size_t offset) { return byte(offset) | byte(offset + 1) << 8; };
  auto skipSubBlocks = [&] {
    while (at < data.size() && byte(at) != 0) at += 1 + byte(at);
    ++at;
    return at <= data.size();
  };
  if (data.size() < 13 || data.substr(0, 6) != "GIF89a") return shape;
  shape.width = word(6);
  shape.height = word(8);
  at = 13 + ((byte(10) & 0x80) ? 3u << ((byte(10) & 7) + 1) : 0);
  while (at < data.size()) {
    const std::uint8_t kind = byte(at);
    if (kind == 0x3B) {
      shape.wellFormed = at + 1 == data.size();
      return shape;
    }
    if (kind == 0x21 && at + 1 < data.size()) {
      const bool application = byte(at + 1) == 0xFF;
      at += 2;
      // The application block that makes a GIF loop: loop count 0 is without end.
      constexpr std::string_view kLoopBlock("\x0bNETSCAPE2.0\x03\x01", 14);
      if (application && data.substr(at, kLoopBlock.size()) == kLoopBlock && at + 16 <= data.size())
        shape.loopsWithoutEnd = word(at + 14) == 0;
      if (!skipSubBlocks()) return shape;
    } else if (kind == 0x2C && at + 10 <= data.size()) {
      const std::uint8_t flags = byte(at + 9);
      at += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0) + 1;  // descriptor, colours, LZW code size
      if (!skipSubBlocks()) return shape;
      ++shape.frames;
    } else {
      return shape;
    }
  }
  return shape;
}

TEST(AnimationClips, BothClipsAreLoopingGifsThatFitTheAnimationControl) {
  zyvo::testing::TempProfile profile;
  for (const UINT clip : {201u, 280u}) {
    const zyvo::resources::BinaryResource* resource = FindResBinary(zyvo::ui::kAnimationResourceType, clip);
    ASSERT_NE(resource, nullptr) << "clip " << clip;
    const GifShape shape = ReadGif({reinterpret_cast<const char*>(resource->data), resource->size});
    EXPECT_TRUE(shape.wellFormed) << "clip " << clip;
    EXPECT_TRUE(shape.loopsWithoutEnd) << "clip " << clip;
    EXPECT_GE(shape.frames, 2) << "clip " << clip;
    // The control is 232 x 33 dialog units: at least 348 x 53 pixels.
    EXPECT_LE(shape.width, 348) << "clip " << clip;
    EXPECT_LE(shape.height, 53) << "clip " << clip;
  }
}

}  // namespace
}  // namespace mivora::progress
