// Message boxes as QMessageBox: the buttons, icon, default button and
// Escape answer of the flags (ui/message_box.h, ui/box_buttons.h), over the
// owner's dialog when it has one. Qt thread only.
#pragma once

#include "ui/backend.h"

namespace zyvo::ui::qt {

// Runs the box until a button answers it; returns that button's ID*.
// The box's buttons are named "answer-<ID>" for tests and tools.
int RunMessageBox(const MessageBoxRequest& request);

}  // namespace zyvo::ui::qt
