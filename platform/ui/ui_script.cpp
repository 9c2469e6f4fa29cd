/*
 * Parses the script in one pass, line by line. Run cuts the text at newlines, SplitLine makes
 * words of each line, and Take looks at the first word to open or close a block, note a wait or
 * read an action or reply. Two pieces of state pass from line to line: the open dialog block and
 * the last "after" that has no action yet; Run settles both at the end. A faulty line adds a
 * problem and parsing goes on, so the caller gets a result in any case.
 */
#include "ui/ui_script.h"

#include <charconv>
#include <optional>

#include "runtime/utf.h"
#include "ui/box_buttons.h"

namespace zyvo::ui {
namespace {

// Whether a word was quoted is kept because it changes the meaning: 12 is a number and "12" a
// text, cancel is a keyword and "cancel" a folder.
struct Word {
  std::string text;
  bool quoted = false;
};

struct Line {
  int number;
  std::string source;
  std::vector<Word> words;
};

// Splits a line into words: blanks separate them, "..." quotes one (with the
// escapes \" \\ \n \r \t inside), # outside quotes starts a comment. Nothing
// when the quotes do not close.
std::optional<Line> SplitLine(std::string_view text, int number, std::string& problem) {
  Line line{number, {}, {}};
  std::size_t i = 0;
  // Where the comment starts, or the end of the text; needed only for the source below.
  std::size_t end = text.size();
  while (i < text.size()) {
    const char c = text[i];
    // A carriage return counts as a blank, so scripts with CRLF line ends parse the same way.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') {
      end = i;
      break;
    }
    Word word;
    // Quotes count only at the start of a word: ab"c" is one unquoted word with the quotes in it,
    // while "a"b is two words.
    if (c == '"') {
      word.quoted = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char q = text[i++];
        if (q == '"') {
          closed = true;
          break;
        }
        if (q == '\\' && i < text.size()) {
          const char e = text[i++];
          q = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        word.text += q;
      }
      if (!closed) {
        problem = "the quotes do not close";
        return std::nullopt;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '#')
        word.text += text[i++];
    }
    line.words.push_back(std::move(word));
  }
  // Cut from the raw text and not put together from the words, so that quotes and escapes stay as
  // written.
  std::string_view source = text.substr(0, end);
  while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r'))
    source.remove_suffix(1);
  while (!source.empty() && (source.front() == ' ' || source.front() == '\t')) source.remove_prefix(1);
  line.source = source;
  return line;
}

// The whole word must be a decimal int: "12x" fails because parsing stops early, a value too large
// for int fails with an error, and a quoted word is refused even if it holds digits. A minus sign
// is accepted, so callers check the range themselves.
std::optional<int> Number(const Word& word) {
  int value = 0;
  const char* begin = word.text.data();
  const char* stop = begin + word.text.size();
  const auto [at, error] = std::from_chars(begin, stop, value);
  if (word.quoted || error != std::errc() || at != stop || word.text.empty()) return std::nullopt;
  return value;
}

// Sets only what all actions share; the rest keeps its defaults. The kind may be a placeholder
// that the reading method replaces.
ScriptAction Action(ScriptAction::Kind kind, const Line& line) {
  ScriptAction action;
  action.kind = kind;
  action.line = line.number;
  action.source = line.source;
  return action;
}

// Good for one script: Run moves the result out, so each parse needs a new object.
class Parser {
 public:
  ParsedScript Run(std::string_view text) {
    int number = 0;
    while (!text.empty()) {
      const std::size_t newline = text.find('\n');
      const std::string_view raw = text.substr(0, newline);
      // The last line may lack its newline: find then gives npos, the rest of the text is the
      // line, and the loop ends. Empty and comment lines are counted too, so numbers match those
      // in an editor.
      text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
      ++number;
      std::string problem;
      std::optional<Line> line = SplitLine(raw, number, problem);
      if (!line) {
        Problem(number, problem);
        continue;
      }
      if (!line->words.empty()) Take(*line);
    }
    // An unclosed block is reported but still kept, with the actions read so far.
    if (block_) Problem(block_->line, "the dialog block has no \"end\"");
    if (pendingWait_) Problem(pendingWait_->line, "\"after\" is not followed by an action");
    Close();
    return std::move(parsed_);
  }

 private:
  // Remembers the line of the "after" itself, so that a problem noticed later points there.
  struct Wait {
    int line;
    int reports;
  };

  void Problem(int line, std::string message) { parsed_.problems.push_back({line, std::move(message)}); }

  // Does nothing without an open block. The reset is needed because moving the value out leaves
  // the optional engaged.
  void Close() {
    if (block_) parsed_.script.dialogs.push_back(std::move(*block_));
    block_.reset();
  }

  // The order matters: "dialog", "end" and the replies come before the general test for an open
  // block, because they are either allowed outside one or have a message of their own.
  void Take(const Line& line) {
    const std::string& command = line.words.front().text;
    const std::size_t count = line.words.size();
    if (command == "dialog") return Dialog(line);
    if (command == "end") {
      if (count != 1) return Problem(line.number, "\"end\" takes nothing after it");
      if (!block_) return Problem(line.number, "\"end\" outside a dialog block");
      // A wait must not leak into the next block.
      if (pendingWait_) Problem(pendingWait_->line, "\"after\" is not followed by an action");
      pendingWait_.reset();
      return Close();
    }
    if (command == "answer" || command == "choose" || command == "folder") return Reply(line);
    if (!block_) return Problem(line.number, "\"" + command + "\" outside a dialog block");
    if (command == "after") return After(line);
    // Click is only a placeholder; ReadAction sets the kind.
    ScriptAction action = Action(ScriptAction::Kind::Click, line);
    if (!ReadAction(line, action)) return;
    // One "after" serves one action. A line that ReadAction refused has returned before this and
    // leaves the wait for the next action.
    if (pendingWait_) action.afterReports = pendingWait_->reports;
    pendingWait_.reset();
    block_->actions.push_back(std::move(action));
  }

  // Reads one of the user's actions into action; false (with a problem) when
  // the line is none.
  bool ReadAction(const Line& line, ScriptAction& action) {
    const std::string& command = line.words.front().text;
    const std::size_t count = line.words.size();
    // Gives nothing for a missing word as well as for one that is no number, so the tests below
    // need no bounds check of their own.
    const auto number = [&](std::size_t i) { return i < count ? Number(line.words[i]) : std::nullopt; };
    const auto wrong = [&](const char* form) {
      Problem(line.number, std::string("write: ") + form);
      return false;
    };
    using Kind = ScriptAction::Kind;
    if (command == "type") {
      // The text is a single word, so one with blanks needs quotes: type 5 hello world has four
      // words and is refused.
      if (count != 3 || !number(1)) return wrong("type <control id> <text>");
      action.kind = Kind::Type;
      action.controlId = *number(1);
      action.text = Utf8ToUtf16(line.words[2].text);
    } else if (command == "click" || command == "right-click") {
      if (count != 2 || !number(1))
        return wrong(command == "click" ? "click <control id>" : "right-click <control id>");
      action.kind = command == "click" ? Kind::Click : Kind::RightClick;
      action.controlId = *number(1);
    } else if (command == "check" || command == "select") {
      if (count != 3 || !number(1) || !number(2) || *number(2) < 0)
        return wrong(command == "check" ? "check <list id> <item from 0>" : "select <list id> <item from 0>");
      action.kind = command == "check" ? Kind::Check : Kind::Select;
      action.controlId = *number(1);
      action.item = *number(2);
    } else if (command == "click-link") {
      if ((count != 2 && count != 3) || !number(1) || (count == 3 && (!number(2) || *number(2) < 1)))
        return wrong("click-link <rich edit id> [<link from 1>]");
      action.kind = Kind::ClickLink;
      action.controlId = *number(1);
      // The script counts links from 1, the action from 0: click-link 7 3 stores item 2, and
      // without a number the first link, item 0, is meant.
      action.item = count == 3 ? *number(2) - 1 : 0;
    } else if (command == "resize") {
      if (count != 3 || !number(1) || !number(2) || *number(1) < 1 || *number(2) < 1)
        return wrong("resize <width> <height>");
      action.kind = Kind::Resize;
      action.width = *number(1);
      action.height = *number(2);
    } else if (command == "escape" || command == "enter" || command == "close") {
      if (count != 1) {
        Problem(line.number, "\"" + command + "\" takes nothing after it");
        return false;
      }
      action.kind = command == "escape" ? Kind::Escape : command == "enter" ? Kind::Enter : Kind::Close;
    } else {
      Problem(line.number, "unknown command \"" + command + "\"");
      return false;
    }
    return true;
  }

  void Dialog(const Line& line) {
    // A new "dialog" also ends a block that lacks its "end"; the old block is kept, and a wait
    // left in it is dropped.
    if (block_) {
      Problem(block_->line, "the dialog block has no \"end\"");
      pendingWait_.reset();
      Close();
    }
    // After a refused line no block is open, so the actions that follow are each reported as
    // outside a block until the next valid "dialog".
    if (line.words.size() != 2) return Problem(line.number, "write: dialog <template id> or dialog \"<caption>\"");
    DialogBlock block{{}, line.number, {}};
    const Word& which = line.words[1];
    // dialog 120 selects by template identifier, dialog "120" by caption. Zero, negative numbers,
    // unquoted names and an empty caption are refused.
    if (std::optional<int> id = Number(which); id && *id > 0)
      block.selector.templateId = static_cast<UINT>(*id);
    else if (which.quoted && !which.text.empty())
      block.selector.caption = Utf8ToUtf16(which.text);
    else
      return Problem(line.number, "write: dialog <template id> or dialog \"<caption>\"");
    block_ = std::move(block);
  }

  void After(const Line& line) {
    std::optional<int> reports = line.words.size() == 3 ? Number(line.words[1]) : std::nullopt;
    const std::string unit = line.words.size() == 3 ? line.words[2].text : "";
    if (!reports || *reports < 1 || (unit != "reports" && unit != "report"))
      return Problem(line.number, "write: after <count> reports");
    // Waits do not add up: of "after 2 reports" and "after 3 reports" in a row, the first is
    // reported and the action waits for 3.
    if (pendingWait_) Problem(pendingWait_->line, "\"after\" is not followed by an action");
    pendingWait_ = Wait{line.number, *reports};
  }

  void Reply(const Line& line) {
    ScriptAction action = Action(ScriptAction::Kind::Answer, line);
    if (!ReadReply(line, action)) return;
    // Keeps the rule that a reply never has afterReports: the wait is reported and dropped, but
    // the reply itself still counts.
    if (pendingWait_) {
      Problem(pendingWait_->line, "\"after\" cannot wait for an answer");
      pendingWait_.reset();
    }
    // Inside a block a reply keeps its place among the actions; outside it joins the replies of
    // the whole script.
    if (block_)
      block_->actions.push_back(std::move(action));
    else
      parsed_.script.answers.push_back(std::move(action));
  }

  bool ReadReply(const Line& line, ScriptAction& action) {
    const std::string& command = line.words.front().text;
    const std::size_t count = line.words.size();
    const auto wrong = [&](std::string message) {
      Problem(line.number, std::move(message));
      return false;
    };
    if (command == "choose") {
      action.kind = ScriptAction::Kind::Choose;
      // The command stays 0, which dismisses the menu. A quoted "none" is refused below as no
      // number.
      if (count == 2 && line.words[1].text == "none" && !line.words[1].quoted) return true;
      const std::optional<int> id = count == 2 ? Number(line.words[1]) : std::nullopt;
      if (!id || *id < 1) return wrong("write: choose <command id> or choose none");
      action.command = static_cast<UINT>(*id);
      return true;
    }
    if (command == "folder") {
      action.kind = ScriptAction::Kind::Folder;
      if (count != 2 || line.words[1].text.empty()) return wrong("write: folder \"<path>\" or folder cancel");
      action.cancel = line.words[1].text == "cancel" && !line.words[1].quoted;
      if (!action.cancel) action.text = Utf8ToUtf16(line.words[1].text);
      return true;
    }
    if (count < 2 || count > 3) return wrong("write: answer <IDOK|IDCANCEL|...|escape> [\"<text>\"]");
    const std::string& which = line.words[1].text;
    // Tested before the names, since escape is no fixed answer: answer stays 0 and the flag tells.
    if (which == "escape") {
      action.answerEscape = true;
    } else if (std::optional<int> answer = AnswerFromName(which)) {
      action.answer = *answer;
    } else {
      return wrong("unknown answer \"" + which + "\"");
    }
    if (count == 3) action.text = Utf8ToUtf16(line.words[2].text);
    return true;
  }

  ParsedScript parsed_;
  std::optional<DialogBlock> block_;
  std::optional<Wait> pendingWait_;
};

}  // namespace

ParsedScript ParseUiScript(std::string_view text) { return Parser().Run(text); }

}  // namespace zyvo::ui
