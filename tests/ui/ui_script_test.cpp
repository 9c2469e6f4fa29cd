// Reading scripts: what each line means and which lines are problems.
#include <gtest/gtest.h>

#include "ui/message_box.h"
#include "ui/ui_script.h"

namespace zyvo::ui {
namespace {

// Feeds script text to ParseUiScript and checks the two halves of what comes back: the script,
// with its dialog blocks and the answers standing outside them, and the problems, each with a line
// and a message. The first two tests read well-formed scripts, expect no problems and follow
// values from their written form into the action fields. The last test runs a table of faulty
// scripts and then shows what is kept of a script that has a fault. Sizes are asserted before
// elements are indexed, so a short result ends the test instead of reading past the end.
TEST(UiScript, ReadsBlocksActionsWaitsAndAnswers) {
  const ParsedScript parsed = ParseUiScript(
      "# a comment\n"
      "dialog 207\n"
      "  type 220 \"Ann \\\"A.\\\" Lee\"   # quoted, with quotes inside\n"
      "  click 1\n"
      "  answer IDOK \"Sign On\"\n"
      "  after 3 reports\n"
      "  escape\n"
      "  enter\n"
      "  close\n"
      "end\n"
      "dialog \"Online Transfer\"\r\n"
      "  after 1 report\r\n"
      "  click 2\r\n"
      "end\r\n"
      "answer no\n"
      "answer escape\n");
  // The message is streamed when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
  const UiScript& script = parsed.script;
  ASSERT_EQ(script.dialogs.size(), 2u);
  const DialogBlock& first = script.dialogs[0];
  EXPECT_EQ(first.selector.templateId, 207u);
  EXPECT_EQ(first.line, 2);
  // Seven lines stand inside the block but make six actions, because "after 3 reports" is a
  // condition on the next action.
  ASSERT_EQ(first.actions.size(), 6u);
  EXPECT_EQ(first.actions[0].kind, ScriptAction::Kind::Type);
  EXPECT_EQ(first.actions[0].controlId, 220);
  EXPECT_EQ(first.actions[0].text, u"Ann \"A.\" Lee");
  // source keeps the line as written, with its escapes but without the indentation and the
  // trailing comment; text above has the escapes resolved.
  EXPECT_EQ(first.actions[0].source, "type 220 \"Ann \\\"A.\\\" Lee\"");
  EXPECT_EQ(first.actions[1].kind, ScriptAction::Kind::Click);
  EXPECT_EQ(first.actions[2].kind, ScriptAction::Kind::Answer);
  EXPECT_EQ(first.actions[2].answer, IDOK);
  EXPECT_EQ(first.actions[2].text, u"Sign On");
  EXPECT_EQ(first.actions[3].kind, ScriptAction::Kind::Escape);
  EXPECT_EQ(first.actions[3].afterReports, 3);
  EXPECT_EQ(first.actions[3].line, 7);
  EXPECT_EQ(first.actions[4].kind, ScriptAction::Kind::Enter);
  // A wait holds for one action: enter, right after escape, is back at 0.
  EXPECT_EQ(first.actions[4].afterReports, 0);
  EXPECT_EQ(first.actions[5].kind, ScriptAction::Kind::Close);

  const DialogBlock& second = script.dialogs[1];
  // This block's lines end in \r\n, so a carriage return left on a line would spoil the caption or
  // the commands.
  EXPECT_EQ(second.selector.caption, u"Online Transfer");
  ASSERT_EQ(second.actions.size(), 1u);
  EXPECT_EQ(second.actions[0].afterReports, 1);

  // Answers outside a block go to the script's own list, in the order written.
  ASSERT_EQ(script.answers.size(), 2u);
  EXPECT_EQ(script.answers[0].answer, IDNO);
  EXPECT_TRUE(script.answers[1].answerEscape);
}

// Covers the actions for lists, rich edits, menus, resizing and folders, inside a block and, for
// choose and folder, outside one.
TEST(UiScript, ReadsListRichEditResizeMenuAndFolderActions) {
  const ParsedScript parsed = ParseUiScript(
      "dialog 255\n"
      "  check 254 0\n"
      "  select 254 3\n"
      "  right-click 268\n"
      "  choose 40005\n"
      "  click-link 268\n"
      "  click-link 268 2\n"
      "  resize 500 300\n"
      "  folder \"/home/ann/My Installs\"\n"
      "  folder cancel\n"
      "  folder \"cancel\"\n"
      "  choose none\n"
      "end\n"
      "choose 40001\n"
      "folder \"/tmp\"\n");
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
  ASSERT_EQ(parsed.script.dialogs.size(), 1u);
  const std::vector<ScriptAction>& actions = parsed.script.dialogs[0].actions;
  ASSERT_EQ(actions.size(), 11u);
  using Kind = ScriptAction::Kind;
  EXPECT_EQ(actions[0].kind, Kind::Check);
  EXPECT_EQ(actions[0].controlId, 254);
  // Items of check and select are written from 0 and stored unchanged.
  EXPECT_EQ(actions[0].item, 0);
  EXPECT_EQ(actions[1].kind, Kind::Select);
  EXPECT_EQ(actions[1].item, 3);
  EXPECT_EQ(actions[2].kind, Kind::RightClick);
  EXPECT_EQ(actions[3].kind, Kind::Choose);
  EXPECT_EQ(actions[3].command, 40005u);
  EXPECT_EQ(actions[4].kind, Kind::ClickLink);
  EXPECT_EQ(actions[4].item, 0);  // the first link
  // Links are written from 1 and stored from 0, so "click-link 268 2" gives 1.
  EXPECT_EQ(actions[5].item, 1);
  EXPECT_EQ(actions[6].kind, Kind::Resize);
  EXPECT_EQ(actions[6].width, 500);
  EXPECT_EQ(actions[6].height, 300);
  EXPECT_EQ(actions[7].kind, Kind::Folder);
  EXPECT_EQ(actions[7].text, u"/home/ann/My Installs");
  EXPECT_FALSE(actions[7].cancel);
  // The bare word cancel sets the flag; the quoted one two lines below is a path.
  EXPECT_TRUE(actions[8].cancel);
  EXPECT_FALSE(actions[9].cancel);  // a folder named cancel, quoted
  EXPECT_EQ(actions[9].text, u"cancel");
  // "choose none" is stored as command 0.
  EXPECT_EQ(actions[10].command, 0u);
  ASSERT_EQ(parsed.script.answers.size(), 2u);
  EXPECT_EQ(parsed.script.answers[0].kind, Kind::Choose);
  EXPECT_EQ(parsed.script.answers[1].kind, Kind::Folder);
}

// Each faulty script must give exactly one problem, with the right line and the exact message.
TEST(UiScript, ProblemsNameTheirLineAndLeaveTheRestInForce) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"dialog 1\n  wave 3\nend\n", 2, "unknown command \"wave\""},
      {"click 1\n", 1, "\"click\" outside a dialog block"},
      {"dialog 1\n  click\nend\n", 2, "write: click <control id>"},
      {"dialog 1\n  click one\nend\n", 2, "write: click <control id>"},
      {"dialog 1\n  type 220\nend\n", 2, "write: type <control id> <text>"},
      {"dialog 1\n  type 220 \"open\nend\n", 2, "the quotes do not close"},
      {"dialog 1\n  after 0 reports\n  click 2\nend\n", 2, "write: after <count> reports"},
      {"dialog 1\n  after 2 seconds\n  click 2\nend\n", 2, "write: after <count> reports"},
      {"dialog 1\n  after 2 reports\nend\n", 2, "\"after\" is not followed by an action"},
      {"dialog 1\n  after 2 reports\n  answer IDOK\nend\n", 2, "\"after\" cannot wait for an answer"},
      {"dialog 1\n  answer IDMAYBE\nend\n", 2, "unknown answer \"IDMAYBE\""},
      {"dialog 1\n  escape now\nend\n", 2, "\"escape\" takes nothing after it"},
      {"dialog\n", 1, "write: dialog <template id> or dialog \"<caption>\""},
      {"dialog caption\n", 1, "write: dialog <template id> or dialog \"<caption>\""},
      {"dialog 1\n  click 2\n", 1, "the dialog block has no \"end\""},
      {"end\n", 1, "\"end\" outside a dialog block"},
      {"dialog 1\n  check 254\nend\n", 2, "write: check <list id> <item from 0>"},
      {"dialog 1\n  select 254 -1\nend\n", 2, "write: select <list id> <item from 0>"},
      {"dialog 1\n  click-link 268 0\nend\n", 2, "write: click-link <rich edit id> [<link from 1>]"},
      {"dialog 1\n  right-click\nend\n", 2, "write: right-click <control id>"},
      {"dialog 1\n  resize 0 100\nend\n", 2, "write: resize <width> <height>"},
      {"dialog 1\n  choose copy\nend\n", 2, "write: choose <command id> or choose none"},
      {"folder\n", 1, "write: folder \"<path>\" or folder cancel"},
      {"dialog 1\n  after 1 report\n  choose 5\nend\n", 2, "\"after\" cannot wait for an answer"},
      {"select 1 2\n", 1, "\"select\" outside a dialog block"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = ParseUiScript(c.script);
    // One fault must not cause a second report: after the rejected "after 0 reports", the valid
    // click that follows adds none. The assertion also guards the front() calls below.
    ASSERT_EQ(parsed.problems.size(), 1u) << c.script;
    EXPECT_EQ(parsed.problems.front().line, c.line) << c.script;
    EXPECT_EQ(parsed.problems.front().message, c.message) << c.script;
  }
  // A block without its end still counts up to where the script stops.
  const ParsedScript unclosed = ParseUiScript("dialog 5\n click 2\n");
  ASSERT_EQ(unclosed.script.dialogs.size(), 1u);
  EXPECT_EQ(unclosed.script.dialogs.front().actions.size(), 1u);
  // The line after a problem is read as usual.
  const ParsedScript rest = ParseUiScript("dialog 5\n wave\n click 2\nend\n");
  ASSERT_EQ(rest.script.dialogs.size(), 1u);
  // The unknown wave adds no action, which leaves click 2 alone in the block.
  EXPECT_EQ(rest.script.dialogs.front().actions.size(), 1u);
}

}  // namespace
}  // namespace zyvo::ui
