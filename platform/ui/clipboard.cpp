/*
 * Forwards clipboard reads and writes to the process's back end, choosing one if needed.
 */
#include "ui/clipboard.h"

#include "ui/backend.h"

namespace zyvo::ui {

void SetClipboardText(std::u16string_view text) { CurrentBackend().SetClipboardText(text); }

std::optional<std::u16string> ClipboardText() { return CurrentBackend().ClipboardText(); }

}  // namespace zyvo::ui
