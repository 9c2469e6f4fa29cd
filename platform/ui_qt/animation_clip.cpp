#include "ui_qt/animation_clip.h"

#include <QBuffer>
#include <QImageReader>

#include "resources/resources.h"
#include "ui/control_state.h"
#include "ui_qt/resource_bytes.h"

namespace zyvo::ui::qt {
namespace {

// A frame without a delay stands as long as the platform's players show one.
constexpr int kDefaultFrameMilliseconds = 100;

}  // namespace

AnimationClip AnimationClip::Load(HMODULE module, UINT id) {
  AnimationClip clip;
  const resources::BinaryResource* resource = resources::FindBinaryResource(module, kAnimationResourceType, id);
  if (!resource) return clip;
  QByteArray bytes = ResourceBytes(*resource);
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
    const int delay = reader.nextImageDelay();
    clip.frames.push_back(Frame{image, delay > 0 ? delay : kDefaultFrameMilliseconds});
  }
  return clip;
}

}  // namespace zyvo::ui::qt
