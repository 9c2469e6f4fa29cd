// The state of a rich edit as the dialog framework keeps it: its own text
// (ui/rich_text.h: a paragraph break is one character), its bold runs, the
// links that automatic address detection found, the selection, and which
// notifications it sends. Positions and ranges count in the own text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/internal_api.h"
#include "ui/rich_text.h"
#include "zyvo/types.h"

namespace zyvo::ui {

// Notification codes of OnNotify from a rich edit.
inline constexpr int EN_MSGFILTER = 0x0700;  // a mouse message reached the control (ENM_MOUSEEVENTS)
inline constexpr int EN_LINK = 0x070B;       // a mouse message reached a link (ENM_LINK)
// Its event mask.
inline constexpr std::uint32_t ENM_MOUSEEVENTS = 0x00020000u;
inline constexpr std::uint32_t ENM_LINK = 0x04000000u;
// The mouse messages the notifications carry.
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;

struct ZYVO_INTERNAL RichEditState {
  RichText content;
  std::vector<TextRange> links;  // found while autoUrlDetect is on, else none
  TextRange selection;           // start == end: the caret
  std::uint32_t eventMask = 0;   // ENM_*
  bool autoUrlDetect = false;

  int length() const { return static_cast<int>(content.text.size()); }
  // A range within the text, start before end; end -1 means the text's end.
  TextRange Clamped(TextRange range) const;
  std::u16string Selected() const;
  // The whole content; the caret goes to the start. Links are found again.
  void SetText(RichText text);
  // Replaces the selection with inserted, whose bold runs count from its own
  // start; the caret goes after it. Links are found again.
  void ReplaceSelection(const RichText& inserted);
  void SetAutoUrlDetect(bool on);

 private:
  void FindLinks();
};

}  // namespace zyvo::ui
