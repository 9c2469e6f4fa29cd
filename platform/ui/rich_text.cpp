/*
 * Reads rich text into plain text with bold runs in one forward pass, and converts paragraph
 * breaks between '\r' and "\r\n". The reader keeps one position, the current formatting state and
 * a stack of saved states. Braces save and restore the state, control words change it, and
 * characters of the text go through Put, which drops skipped ones and extends the bold runs.
 */
#include "ui/rich_text.h"

#include <array>
#include <optional>

namespace zyvo::ui {
namespace {

// Destinations whose content is no text of the document: skipped whole.
constexpr std::array<std::u16string_view, 30> kSkippedDestinations = {
    u"colortbl",   u"fonttbl",    u"stylesheet", u"info",       u"pict",       u"object",
    u"objdata",    u"objclass",   u"objname",    u"result",     u"fldinst",    u"datafield",
    u"header",     u"headerl",    u"headerr",    u"headerf",    u"footer",     u"footerl",
    u"footerr",    u"footerf",    u"footnote",   u"annotation", u"filetbl",    u"listtable",
    u"listoverridetable", u"revtbl", u"rsidtbl", u"generator",  u"themedata",  u"datastore"};

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::optional<int> HexDigit(char16_t c) {
  if (IsDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return std::nullopt;
}

struct ControlWord {
  std::u16string_view name;
  std::optional<long> parameter;
};

// Serves for one Run, which moves the result out. It holds only a view, so the document must
// outlive it.
class Reader {
 public:
  explicit Reader(std::u16string_view document) : in_(document) {}

  RichText Run() {
    while (at_ < in_.size()) {
      const char16_t c = in_[at_++];
      switch (c) {
        case u'{': OpenGroup(); break;
        case u'}': CloseGroup(); break;
        case u'\\': Control(); break;
        case u'\r':
        case u'\n': break;  // line breaks of the source are not text
        default: Put(c);
      }
    }
    return std::move(out_);
  }

 private:
  struct State {
    bool bold = false;
    bool skip = false;
  };

  // The current state stays as it is, so the inner group inherits both bold and skip.
  void OpenGroup() { groups_.push_back(state_); }

  // A "}" that closes nothing is ignored.
  void CloseGroup() {
    if (groups_.empty()) return;
    // In "{\b a{\b0 c}d}" the inner "}" brings bold back, so the runs are 0-1 for a and 2-3 for d.
    state_ = groups_.back();
    groups_.pop_back();
  }

  void Control() {
    if (at_ >= in_.size()) return;
    const char16_t c = in_[at_];
    if (!IsLetter(c)) return Symbol();
    Word(ReadWord());
  }

  void Symbol() {
    const char16_t c = in_[at_++];
    switch (c) {
      case u'\\':
      case u'{':
      case u'}': return Put(c);
      // Lasts until the "}" of the current group restores the state; outside any group nothing
      // ends it.
      case u'*': state_.skip = true; return;  // a destination the reader need not know
      case u'\'': return Latin1();
      default: return;
    }
  }

  void Latin1() {
    if (at_ + 2 > in_.size()) {
      at_ = in_.size();
      return;
    }
    const std::optional<int> high = HexDigit(in_[at_]), low = HexDigit(in_[at_ + 1]);
    // Only the \' is consumed then: \'zz leaves "zz" to be read as text.
    if (!high || !low) return;
    at_ += 2;
    // \'e9 gives 14 * 16 + 9 = 233, which is U+00E9.
    Put(static_cast<char16_t>(*high * 16 + *low));
  }

  ControlWord ReadWord() {
    const std::size_t start = at_;
    while (at_ < in_.size() && IsLetter(in_[at_])) ++at_;
    ControlWord word{in_.substr(start, at_ - start), std::nullopt};
    // A minus belongs to the word only before a digit; in "\b-x" the "-x" is text.
    const bool negative = at_ < in_.size() && in_[at_] == u'-' && at_ + 1 < in_.size() && IsDigit(in_[at_ + 1]);
    if (negative) ++at_;
    if (at_ < in_.size() && IsDigit(in_[at_])) {
      long value = 0;
      while (at_ < in_.size() && IsDigit(in_[at_])) {
        // From a billion on, further digits are consumed but no longer counted, which bounds the
        // value.
        if (value < 1'000'000'000L) value = value * 10 + (in_[at_] - u'0');
        ++at_;
      }
      word.parameter = negative ? -value : value;
    }
    if (at_ < in_.size() && in_[at_] == u' ') ++at_;  // the blank that ends a word belongs to it
    return word;
  }

  void Word(const ControlWord& word) {
    if (word.name == u"b") {
      state_.bold = !word.parameter || *word.parameter != 0;
    } else if (word.name == u"par") {
      // Through Put like other text, so a break in a skipped group adds nothing and one in bold
      // text extends the run.
      Put(u'\r');
    } else if (word.name == u"tab") {
      Put(u'\t');
    } else {
      for (std::u16string_view skipped : kSkippedDestinations)
        if (word.name == skipped) state_.skip = true;
    }
  }

  void Put(char16_t c) {
    if (state_.skip) return;
    const int position = static_cast<int>(out_.text.size());
    out_.text += c;
    if (!state_.bold) return;
    // Bold "ab" makes the run 0-1, then stretches it to 0-2. Bold switched off and on with no text
    // between continues the same run.
    if (!out_.bold.empty() && out_.bold.back().end == position)
      out_.bold.back().end = position + 1;
    else
      out_.bold.push_back(TextRange{position, position + 1});
  }

  std::u16string_view in_;
  std::size_t at_ = 0;
  State state_;
  std::vector<State> groups_;
  RichText out_;
};

}  // namespace

bool IsRichTextDocument(std::u16string_view text) { return text.starts_with(u"{\\rtf"); }

RichText ParseRichText(std::u16string_view document) { return Reader(document).Run(); }

std::u16string OwnTextOf(std::u16string_view windowText) {
  std::u16string own;
  own.reserve(windowText.size());
  for (std::size_t i = 0; i < windowText.size(); ++i) {
    const char16_t c = windowText[i];
    // For "\r\n" the '\n' is stepped over and the '\r' kept: "a\r\nb\nc" becomes "a\rb\rc".
    if (c == u'\r' && i + 1 < windowText.size() && windowText[i + 1] == u'\n') ++i;
    own += c == u'\n' ? u'\r' : c;
  }
  return own;
}

// Each break grows by one character, so "a\rb" goes from 3 to 4, and a TextRange of the own text
// doesn't index the result.
std::u16string WindowTextOf(std::u16string_view ownText) {
  std::u16string shown;
  shown.reserve(ownText.size());
  for (const char16_t c : ownText) {
    if (c == u'\r')
      shown += u"\r\n";
    else
      shown += c;
  }
  return shown;
}

}  // namespace zyvo::ui
