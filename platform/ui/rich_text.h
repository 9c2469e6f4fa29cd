// The rich-text documents that rich edits take: a small subset of the rich
// text format, read into plain text with bold runs.
//
// Read: groups "{...}" (each keeps the formatting of the group around it),
// \rtf1 (the header), \b and \b0 (bold on and off), \par (a paragraph break),
// \tab (a tab), the control symbols \\ \{ \} (those characters) and \'hh (the
// Latin-1 character hh), and the colour table {\colortbl ...}, which is read
// and not used. Everything else is ignored: an unknown control word is
// dropped with its number, a group that is a destination of the format
// (fonts, styles, pictures, embedded objects, fields' instructions, "\*"
// groups ...) is skipped whole with its content, so nothing in a document is
// ever loaded, opened or run. Line breaks in the source are not text, as the
// format says. Braces that do not balance are taken as they come: a "}"
// without its "{" is ignored, and a document that ends inside a group ends
// there with what it had.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::ui {

// A range of a rich edit's own text (see RichText), from start up to end.
struct TextRange {
  int start = 0;
  int end = 0;
  bool operator==(const TextRange&) const = default;
};

// Text as a rich edit holds it: a paragraph break is the one character '\r'
// (the text a window hands out has "\r\n" there instead).
struct RichText {
  std::u16string text;
  std::vector<TextRange> bold;  // in order, neither overlapping nor touching
};

// Whether text is a document of the format ("{\rtf" at its start) rather
// than plain text.
ZYVO_INTERNAL bool IsRichTextDocument(std::u16string_view text);

// The document's text and bold runs (see above); never fails.
ZYVO_INTERNAL RichText ParseRichText(std::u16string_view document);

// Plain text as a rich edit holds it: "\r\n" and a lone '\n' become '\r'.
ZYVO_INTERNAL std::u16string OwnTextOf(std::u16string_view windowText);
// The rich edit's own text as a window hands it out: '\r' becomes "\r\n".
ZYVO_INTERNAL std::u16string WindowTextOf(std::u16string_view ownText);

}  // namespace zyvo::ui
