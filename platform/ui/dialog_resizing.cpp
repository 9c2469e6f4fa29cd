/*
 * Shifts or stretches a control's initial rectangle by the dialog's growth, and keeps a shrinking
 * width or height from going below zero.
 */
#include "ui/dialog_resizing.h"

namespace zyvo::ui {

DialogRect Anchored(const DialogRect& initial, unsigned anchors, int dx, int dy) {
  DialogRect rect = initial;
  if (anchors & DLSZ_MOVE_X) rect.x += dx;
  if (anchors & DLSZ_SIZE_X) rect.width += dx;
  if (anchors & DLSZ_MOVE_Y) rect.y += dy;
  if (anchors & DLSZ_SIZE_Y) rect.height += dy;
  if (rect.width < 0) rect.width = 0;
  if (rect.height < 0) rect.height = 0;
  return rect;
}

}  // namespace zyvo::ui
