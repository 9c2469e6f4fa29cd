#include "ui/ui_script.h"

#include <charconv>
#include <optional>

#include "runtime/utf.h"
#include "ui/box_buttons.h"

namespace zyvo::ui {
namespace {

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
  std::size_t end = text.size();
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') {
      end = i;
      break;
    }
    Word word;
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
  std::string_view source = text.substr(0, end);
  while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r'))
    source.remove_suffix(1);
  while (!source.empty() && (source.front() == ' ' || source.front() == '\t')) source.remove_prefix(1);
  line.source = source;
  return line;
}

std::optional<int> Number(const Word& word) {
  int value = 0;
  const char* begin = word.text.data();
  const char* stop = begin + word.text.size();
  const auto [at, error] = std::from_chars(begin, stop, value);
  if (word.quoted || error != std::errc() || at != stop || word.text.empty()) return std::nullopt;
  return value;
}

ScriptAction Action(ScriptAction::Kind kind, const Line& line) {
  ScriptAction action;
  action.kind = kind;
  action.line = line.number;
  action.source = line.source;
  return action;
}

class Parser {
 public:
  ParsedScript Run(std::string_view text) {
    int number = 0;
    while (!text.empty()) {
      const std::size_t newline = text.find('\n');
      const std::string_view raw = text.substr(0, newline);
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
    if (block_) Problem(block_->line, "the dialog block has no \"end\"");
    if (pendingWait_) Problem(pendingWait_->line, "\"after\" is not followed by an action");
    Close();
    return std::move(parsed_);
  }

 private:
  struct Wait {
    int line;
    int reports;
  };

  void Problem(int line, std::string message) { parsed_.problems.push_back({line, std::move(message)}); }

  void Close() {
    if (block_) parsed_.script.dialogs.push_back(std::move(*block_));
    block_.reset();
  }

  void Take(const Line& line) {
    const std::string& command = line.words.front().text;
    const std::size_t count = line.words.size();
    if (command == "dialog") return Dialog(line);
    if (command == "end") {
      if (count != 1) return Problem(line.number, "\"end\" takes nothing after it");
      if (!block_) return Problem(line.number, "\"end\" outside a dialog block");
      if (pendingWait_) Problem(pendingWait_->line, "\"after\" is not followed by an action");
      pendingWait_.reset();
      return Close();
    }
    if (command == "answer") return Answer(line);
    if (!block_) return Problem(line.number, "\"" + command + "\" outside a dialog block");
    if (command == "after") return After(line);
    ScriptAction action = Action(ScriptAction::Kind::Click, line);
    if (command == "type") {
      std::optional<int> id = count == 3 ? Number(line.words[1]) : std::nullopt;
      if (!id) return Problem(line.number, "write: type <control id> <text>");
      action.kind = ScriptAction::Kind::Type;
      action.controlId = *id;
      action.text = Utf8ToUtf16(line.words[2].text);
    } else if (command == "click") {
      std::optional<int> id = count == 2 ? Number(line.words[1]) : std::nullopt;
      if (!id) return Problem(line.number, "write: click <control id>");
      action.controlId = *id;
    } else if (command == "escape" || command == "enter" || command == "close") {
      if (count != 1) return Problem(line.number, "\"" + command + "\" takes nothing after it");
      action.kind = command == "escape"  ? ScriptAction::Kind::Escape
                    : command == "enter" ? ScriptAction::Kind::Enter
                                         : ScriptAction::Kind::Close;
    } else {
      return Problem(line.number, "unknown command \"" + command + "\"");
    }
    if (pendingWait_) action.afterReports = pendingWait_->reports;
    pendingWait_.reset();
    block_->actions.push_back(std::move(action));
  }

  void Dialog(const Line& line) {
    if (block_) {
      Problem(block_->line, "the dialog block has no \"end\"");
      pendingWait_.reset();
      Close();
    }
    if (line.words.size() != 2) return Problem(line.number, "write: dialog <template id> or dialog \"<caption>\"");
    DialogBlock block{{}, line.number, {}};
    const Word& which = line.words[1];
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
    if (pendingWait_) Problem(pendingWait_->line, "\"after\" is not followed by an action");
    pendingWait_ = Wait{line.number, *reports};
  }

  void Answer(const Line& line) {
    const std::size_t count = line.words.size();
    if (count < 2 || count > 3) return Problem(line.number, "write: answer <IDOK|IDCANCEL|...|escape> [\"<text>\"]");
    ScriptAction action = Action(ScriptAction::Kind::Answer, line);
    const std::string& which = line.words[1].text;
    if (which == "escape") {
      action.answerEscape = true;
    } else if (std::optional<int> answer = AnswerFromName(which)) {
      action.answer = *answer;
    } else {
      return Problem(line.number, "unknown answer \"" + which + "\"");
    }
    if (count == 3) action.text = Utf8ToUtf16(line.words[2].text);
    if (pendingWait_) {
      Problem(pendingWait_->line, "\"after\" cannot wait for an answer");
      pendingWait_.reset();
    }
    if (block_)
      block_->actions.push_back(std::move(action));
    else
      parsed_.script.answers.push_back(std::move(action));
  }

  ParsedScript parsed_;
  std::optional<DialogBlock> block_;
  std::optional<Wait> pendingWait_;
};

}  // namespace

ParsedScript ParseUiScript(std::string_view text) { return Parser().Run(text); }

}  // namespace zyvo::ui
