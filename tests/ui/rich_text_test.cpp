// Reading rich-text documents of the subset rich edits take, hostile ones
// included, and finding the web addresses that become links.
#include <gtest/gtest.h>

#include <string>

#include "runtime/utf.h"
#include "ui/rich_edit.h"
#include "ui/rich_text.h"
#include "ui/web_addresses.h"

namespace zyvo::ui {
namespace {

std::string Text(const RichText& text) { return Utf16ToUtf8(text.text); }

// Each run as [start,end) in one string, for short expectations.
std::string Runs(const std::vector<TextRange>& runs) {
  std::string out;
  for (const TextRange& run : runs) out += "[" + std::to_string(run.start) + "," + std::to_string(run.end) + ")";
  return out;
}

TEST(RichText, TheDetailsTemplateReadsAsBoldLabelsParagraphsAndATab) {
  const RichText read = ParseRichText(
      u"{\\rtf1 {\\colortbl; \\red255\\green0\\blue0;\\red0\\green180\\blue0;\\red0\\green0\\blue255;"
      u"\\red200\\green200\\blue0;}"
      u"{\\b Title : } Corvel 10.0 - SP1 \\par {\\b Type : } Service Pack \\tab {\\b Download Size : } 1,000 Bytes  "
      u"\\par {\\b Details : } Fixes \\par {\\b More Information : } https://updates.example.test/sp1}");
  EXPECT_EQ(Text(read),
            "Title :  Corvel 10.0 - SP1 \rType :  Service Pack \tDownload Size :  1,000 Bytes  \rDetails :  Fixes \r"
            "More Information :  https://updates.example.test/sp1");
  // "Title : ", "Type : ", "Download Size : ", "Details : ", "More Information : "
  EXPECT_EQ(Runs(read.bold), "[0,8)[28,35)[50,66)[81,91)[99,118)");
}

// Whatever the document, the subset is shown and the rest left out; no
// document makes the reader fail.
TEST(RichText, HostileDocumentsShowTheSubsetAndNothingElse) {
  struct Case {
    const char16_t* document;
    const char* text;
    const char* bold;
  };
  const Case cases[] = {
      // Braces that do not balance: a stray "}" is ignored; a document that
      // ends inside a group ends there.
      {u"{\\rtf1 one} two} {\\b three", "one two three", "[8,13)"},
      {u"{\\rtf1 {{{{\\b deep", "deep", "[0,4)"},
      {u"}}}{\\rtf1 a}", "a", ""},
      {u"{\\rtf1 {\\b bold}} after", "bold after", "[0,4)"},
      // Unknown control words are dropped with their numbers and their blank.
      {u"{\\rtf1\\ansi\\deff0\\fs24 \\cf2 red\\highlight3 \\ul under\\ulnone}", "redunder", ""},
      {u"{\\rtf1 \\b1 on\\b0  off}", "on off", "[0,2)"},
      {u"{\\rtf1 \\b-1 negative \\b0 }", "negative ", "[0,9)"},
      {u"{\\rtf1 \\u8364?uro}", "?uro", ""},  // the reader that knows no \u shows the stand-in
      // Destinations are skipped whole, content and all: nothing in them is
      // shown, loaded or run.
      {u"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}}text}", "text", ""},
      {u"{\\rtf1 a{\\*\\generator Writer 1.0;}b}", "ab", ""},
      {u"{\\rtf1 a{\\*\\unknowndest secret {nested} more}b}", "ab", ""},
      {u"{\\rtf1 {\\object\\objemb{\\*\\objclass Package}{\\objdata 0105000002000000}}x}", "x", ""},
      {u"{\\rtf1 {\\pict\\pngblip 89504e470d0a1a0a}y}", "y", ""},
      {u"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\fldrslt shown}}}", "shown", ""},
      {u"{\\rtf1 {\\info{\\title T}{\\author A}}body}", "body", ""},
      // Control symbols: the escaped braces and backslash, Latin-1 by hex.
      {u"{\\rtf1 \\{x\\} \\\\ caf\\'e9 \\'zz\\~}", "{x} \\ caf\u00e9 zz", ""},
      {u"{\\rtf1 end\\'e", "end", ""},
      {u"{\\rtf1 end\\", "end", ""},
      // Line breaks of the source are not text.
      {u"{\\rtf1 line\r\none\npar\\par\r\ntwo}", "lineonepar\rtwo", ""},
      {u"", "", ""},
  };
  for (const Case& c : cases) {
    const RichText read = ParseRichText(c.document);
    EXPECT_EQ(Text(read), c.text) << Utf16ToUtf8(c.document);
    EXPECT_EQ(Runs(read.bold), c.bold) << Utf16ToUtf8(c.document);
  }
}

TEST(RichText, AMillionOpenGroupsAndAVeryLongWordAreReadWithoutHarm) {
  std::u16string deep = u"{\\rtf1 ";
  deep.append(1'000'000, u'{');
  deep += u"\\b x";
  EXPECT_EQ(Text(ParseRichText(deep)), "x");
  std::u16string word = u"{\\rtf1 \\";
  word.append(100'000, u'q');
  word += u"99999999999999999999 y}";
  EXPECT_EQ(Text(ParseRichText(word)), "y");
}

TEST(RichText, OnlyAHeaderMakesADocumentAndLineBreaksConvertBothWays) {
  EXPECT_TRUE(IsRichTextDocument(u"{\\rtf1 x}"));
  EXPECT_FALSE(IsRichTextDocument(u" {\\rtf1 x}"));
  EXPECT_FALSE(IsRichTextDocument(u"{\\b x}"));
  EXPECT_EQ(OwnTextOf(u"a\r\nb\nc\rd"), u"a\rb\rc\rd");
  EXPECT_EQ(WindowTextOf(u"a\rb"), u"a\r\nb");
}

TEST(WebAddresses, AddressesAreFoundWhereTheyStartAWordAndEndBeforeTrailingPunctuation) {
  struct Case {
    const char16_t* text;
    const char* found;
  };
  const Case cases[] = {
      {u"See https://updates.example.test/sp1 now", "[4,36)"},
      {u"(http://a.test/x?y=1&z=2).", "[1,24)"},
      {u"www.example.test, ftp://files.test and mailto:ann@example.test!", "[0,16)[18,34)[39,62)"},
      {u"HTTPS://LOUD.TEST", "[0,17)"},
      {u"nothttp://a.test", ""},  // inside a word
      {u"http:// and www. alone", ""},
      {u"line\rhttp://b.test\rnext", "[5,18)"},
      {u"<http://c.test>\"quoted\"", "[1,14)"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(FindWebAddresses(c.text)), c.found) << Utf16ToUtf8(c.text);
}

TEST(RichEditState, ReplacingTheSelectionShiftsBoldRunsAndFindsLinksAgain) {
  RichEditState rich;
  rich.SetAutoUrlDetect(true);
  rich.SetText(ParseRichText(u"{\\rtf1 {\\b head} middle {\\b tail}}"));
  EXPECT_EQ(Runs(rich.content.bold), "[0,4)[12,16)");
  rich.selection = TextRange{5, 11};  // "middle"
  rich.ReplaceSelection(ParseRichText(u"{\\rtf1 see {\\b www.x.test}}"));
  EXPECT_EQ(Utf16ToUtf8(rich.content.text), "head see www.x.test tail");
  EXPECT_EQ(Runs(rich.content.bold), "[0,4)[9,19)[20,24)");
  EXPECT_EQ(Runs(rich.links), "[9,19)");
  EXPECT_EQ(rich.selection, (TextRange{19, 19}));
  // A selection past the end, or backwards, is taken within the text.
  rich.selection = TextRange{100, 2};
  EXPECT_EQ(Utf16ToUtf8(rich.Selected()), "ad see www.x.test tail");
  rich.SetAutoUrlDetect(false);
  EXPECT_TRUE(rich.links.empty());
}

}  // namespace
}  // namespace zyvo::ui
