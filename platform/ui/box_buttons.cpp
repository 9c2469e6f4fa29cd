/*
 * Decodes the button set in a message box's flags and converts answers to and from their script
 * names. ButtonsOf alone reads the set; the default, Escape and membership questions are answered
 * from the list it returns, so they cannot disagree with it. One table serves both directions of
 * the name conversion, and no state is kept between calls.
 */
#include "ui/box_buttons.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "ui/message_box.h"

namespace zyvo::ui {
namespace {

struct NamedAnswer {
  int answer;
  std::string_view name;  // without the "ID" prefix
};

// Names must be upper case, because AnswerFromName compares them with upper-cased input.
constexpr std::array<NamedAnswer, 9> kAnswerNames{{{IDOK, "OK"},
                                                   {IDCANCEL, "CANCEL"},
                                                   {IDABORT, "ABORT"},
                                                   {IDRETRY, "RETRY"},
                                                   {IDIGNORE, "IGNORE"},
                                                   {IDYES, "YES"},
                                                   {IDNO, "NO"},
                                                   {IDTRYAGAIN, "TRYAGAIN"},
                                                   {IDCONTINUE, "CONTINUE"}}};

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

std::vector<int> ButtonsOf(UINT flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    // Covers MB_OK too, so the list is never empty and DefaultButton may call front().
    default: return {IDOK};
  }
}

bool HasButton(UINT flags, int answer) {
  const std::vector<int> buttons = ButtonsOf(flags);
  return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

int DefaultButton(UINT flags) {
  const std::vector<int> buttons = ButtonsOf(flags);
  // The field counts in steps of 0x100. With MB_YESNO, MB_DEFBUTTON2 gives index 1, IDNO;
  // MB_DEFBUTTON3 gives 2, past the end, so IDYES.
  const std::size_t index = (flags & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

std::optional<int> EscapeAnswer(UINT flags) {
  const std::vector<int> buttons = ButtonsOf(flags);
  for (int button : buttons)
    if (button == IDCANCEL) return IDCANCEL;
  if (buttons.size() == 1) return buttons.front();
  return std::nullopt;
}

std::string AnswerName(int answer) {
  for (const NamedAnswer& named : kAnswerNames)
    if (named.answer == answer) return "ID" + std::string(named.name);
  return "ID" + std::to_string(answer);
}

std::optional<int> AnswerFromName(std::string_view name) {
  std::string upper = UpperCase(name);
  if (upper.starts_with("ID")) upper.erase(0, 2);
  for (const NamedAnswer& named : kAnswerNames)
    if (named.name == upper) return named.answer;
  int number = 0;
  const char* end = upper.data() + upper.size();
  const auto [stop, error] = std::from_chars(upper.data(), end, number);
  // The whole rest must be a number that fits an int: "id12" gives 12, "12x" gives nothing.
  if (error == std::errc() && stop == end && !upper.empty()) return number;
  return std::nullopt;
}

}  // namespace zyvo::ui
