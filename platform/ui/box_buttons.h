// The buttons that a message box's flags name, for the back ends that answer
// boxes, and the names of the answers in scripts and records ("IDOK").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::ui {

// In the order they stand in the box; unknown button sets count as MB_OK.
ZYVO_INTERNAL std::vector<int> ButtonsOf(UINT flags);
ZYVO_INTERNAL bool HasButton(UINT flags, int answer);
// The button that answers when nobody chooses: MB_DEFBUTTONn, or the first
// when n is past the last button.
ZYVO_INTERNAL int DefaultButton(UINT flags);
// The answer that Escape gives: IDCANCEL when the box has it, the only
// button of an MB_OK box, else none (Escape does nothing).
ZYVO_INTERNAL std::optional<int> EscapeAnswer(UINT flags);

// "IDOK", "IDCANCEL", ...; "ID<n>" for others.
ZYVO_INTERNAL std::string AnswerName(int answer);
// Reads "IDOK", "OK" (any case), "ID12" or "12".
ZYVO_INTERNAL std::optional<int> AnswerFromName(std::string_view name);

}  // namespace zyvo::ui
