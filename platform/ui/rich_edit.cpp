/*
 * Keeps bold runs, selection and links in step with the text. SetText and ReplaceSelection change
 * the content first, then set the caret and end with FindLinks, since links hold positions in the
 * text and go stale when it changes.
 */
#include "ui/rich_edit.h"

#include <algorithm>

#include "ui/web_addresses.h"

namespace zyvo::ui {
namespace {

// Adds run to runs (in order), joining it to a run it touches.
void AddRun(std::vector<TextRange>& runs, TextRange run) {
  // Drops the runs that clipping in ReplaceSelection has left empty.
  if (run.start >= run.end) return;
  if (!runs.empty() && runs.back().end >= run.start)
    runs.back().end = std::max(runs.back().end, run.end);
  else
    runs.push_back(run);
}

}  // namespace

TextRange RichEditState::Clamped(TextRange range) const {
  // With length 10, {4, -1} gives {4, 10} and {7, 2} gives {2, 7}.
  const int end = range.end < 0 ? length() : std::clamp(range.end, 0, length());
  const int start = std::clamp(range.start, 0, length());
  return TextRange{std::min(start, end), std::max(start, end)};
}

std::u16string RichEditState::Selected() const {
  const TextRange range = Clamped(selection);
  return content.text.substr(range.start, range.end - range.start);
}

void RichEditState::SetText(RichText text) {
  content = std::move(text);
  selection = TextRange{};
  FindLinks();
}

void RichEditState::ReplaceSelection(const RichText& inserted) {
  const TextRange replaced = Clamped(selection);
  const int added = static_cast<int>(inserted.text.size());
  // Replacing 2..5 by one character gives 1 - 3 = -2. A bold run 1..7 then leaves 1..2 before the
  // gap, and its rest 5..7 moves to 3..5; if the new character is bold too, AddRun joins all three
  // into 1..5.
  const int shift = added - (replaced.end - replaced.start);
  content.text.replace(replaced.start, replaced.end - replaced.start, inserted.text);

  std::vector<TextRange> bold;
  for (const TextRange& run : content.bold)
    AddRun(bold, TextRange{run.start, std::min(run.end, replaced.start)});
  for (const TextRange& run : inserted.bold)
    AddRun(bold, TextRange{replaced.start + run.start, replaced.start + run.end});
  for (const TextRange& run : content.bold)
    AddRun(bold, TextRange{std::max(run.start, replaced.end) + shift, run.end + shift});
  // Only now, as the loops above read the old runs.
  content.bold = std::move(bold);

  selection = TextRange{replaced.start + added, replaced.start + added};
  FindLinks();
}

void RichEditState::SetAutoUrlDetect(bool on) {
  autoUrlDetect = on;
  FindLinks();
}

void RichEditState::FindLinks() {
  links = autoUrlDetect ? FindWebAddresses(content.text) : std::vector<TextRange>();
}

}  // namespace zyvo::ui
