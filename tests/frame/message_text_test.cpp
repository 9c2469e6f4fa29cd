/*
 * Runs a table of patterns through FormatMessageText, giving two texts each time even where the
 * pattern uses fewer, and compares the whole result, so a lost or extra character fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frame/message_text.h"

namespace {

TEST(MessageText, InsertsTextsAndPercentSigns) {
  struct Case {
    const char16_t* pattern;
    // The views point at string literals, which outlive the table.
    std::u16string_view first, second;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"Transferring %1%%", u"42", u"", u"Transferring 42%"},
      {u"Processed %1 of %2 Bytes", u"1,024", u"2,048", u"Processed 1,024 of 2,048 Bytes"},
      {u"%2 before %1", u"a", u"b", u"b before a"},
      {u"no insert %3 here", u"a", u"b", u"no insert %3 here"},
      {u"trailing %", u"a", u"b", u"trailing %"},
      {u"%x stays", u"a", u"b", u"%x stays"},
      {u"", u"a", u"b", u""},
      {u"%1 and %2", u"%2", u"x", u"%2 and x"},  // inserted texts are not scanned again
  };
  for (const Case& c : cases) EXPECT_EQ(mivora::FormatMessageText(c.pattern, {c.first, c.second}), c.expected);
}

}  // namespace
