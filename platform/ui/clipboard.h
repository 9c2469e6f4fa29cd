// The clipboard's text, as the user's other programs see it when there is a
// display. Without one the text stays in the process (headless), or in the
// script's record (scripted).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"

namespace zyvo::ui {

// Replaces what the clipboard holds with text.
ZYVO_INTERNAL void SetClipboardText(std::u16string_view text);
// What it holds as text; nothing when it holds no text.
ZYVO_INTERNAL std::optional<std::u16string> ClipboardText();

}  // namespace zyvo::ui
