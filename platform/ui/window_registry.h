// The live windows of the process, so that handles can be checked, and each
// thread's order of activation, which gives its active window.
#pragma once

#include "ui/dialog_window.h"

namespace zyvo::ui {

void RegisterWindow(DialogWindow& window);
// Also forgets it as an active window.
void UnregisterWindow(DialogWindow& window);

// The window was shown or brought forward: it is now the active window of its thread.
void Activate(DialogWindow& window);
// The window was hidden: the one activated before it is active again.
void Deactivate(DialogWindow& window);

}  // namespace zyvo::ui
