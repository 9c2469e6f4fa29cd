// Resizable dialogs: what a dialog whose template has a sizing border
// (WS_THICKFRAME) asks of the framework when the user changes its size.
//
// Each rule anchors one control to the dialog's right and bottom edges: with
// DLSZ_SIZE_X the control's width follows the dialog's (it keeps its distance
// to the right edge), with DLSZ_MOVE_X it moves with the right edge without
// changing size; DLSZ_SIZE_Y and DLSZ_MOVE_Y do the same downwards. Controls
// without a rule stay where the template put them. Sizes are dialog units;
// a back end applies the same rules to its pixels.
#pragma once

#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::ui {

inline constexpr unsigned DLSZ_SIZE_X = 0x1;
inline constexpr unsigned DLSZ_SIZE_Y = 0x2;
inline constexpr unsigned DLSZ_MOVE_X = 0x4;
inline constexpr unsigned DLSZ_MOVE_Y = 0x8;

struct ResizeRule {
  int controlId;
  unsigned anchors;  // DLSZ_*
};

struct DialogSize {
  int width = 0;
  int height = 0;
  bool operator==(const DialogSize&) const = default;
};

struct DialogRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DialogRect&) const = default;
};

struct ResizeSetup {
  std::vector<ResizeRule> rules;
  bool sizeGrip = true;           // a grip in the lower-right corner
  bool minimumIsInitial = true;   // the dialog cannot be made smaller than it was made
  // Children are always clipped when the dialog paints, so that resizing
  // does not flicker: there is nothing to ask for.
};

// Where a control made at initial stands once the dialog grew by dx and dy
// (negative when it shrank).
ZYVO_INTERNAL DialogRect Anchored(const DialogRect& initial, unsigned anchors, int dx, int dy);

}  // namespace zyvo::ui
