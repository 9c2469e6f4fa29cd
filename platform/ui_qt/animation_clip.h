// An animation clip: the frames of an ANIMATION resource (an animated GIF,
// transparency kept), decoded once when the control opens it.
#pragma once

#include <QImage>
#include <vector>

#include "zyvo/types.h"

namespace zyvo::ui::qt {

struct AnimationClip {
  struct Frame {
    QImage image;  // every frame has the clip's full size
    int milliseconds;  // how long it stands
  };
  std::vector<Frame> frames;  // empty: the resource is missing or is no clip Qt can read

  // The clip resource of module (ui/control_state.h, kAnimationResourceType).
  static AnimationClip Load(HMODULE module, UINT id);
};

}  // namespace zyvo::ui::qt
