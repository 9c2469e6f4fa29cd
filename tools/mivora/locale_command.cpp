// mivora locale: what the ZYVOLocale functions say in this environment.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "common/cli.h"
#include "locale_functions.h"
#include "runtime/utf.h"

namespace mivora {
namespace {

// Pads to at least four digits: 0x409 prints as 0x0409, and a larger value keeps its extra digits.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// A null pointer becomes empty text, so its line is still printed.
std::string Text(const char16_t* text) { return zyvo::Utf16ToUtf8(text ? text : u""); }

// "German (Germany)": the English names of a language identifier.
std::string EnglishName(LANGID language) {
  char16_t name[260] = {};
  char16_t country[260] = {};
  // A whole locale identifier passed as LANGID keeps its low 16 bits, the language; MAKELCID puts
  // the default sort order back.
  const LCID locale = MAKELCID(language, SORT_DEFAULT);
  // GetLocaleInfo returns 0 on failure. Without a language name there is nothing to show, while a
  // missing country only drops the parentheses.
  if (GetLocaleInfo(locale, LOCALE_SENGLANGUAGE, name, 260) <= 0) return "(unknown)";
  std::string text = Text(name);
  if (GetLocaleInfo(locale, LOCALE_SENGCOUNTRY, country, 260) > 0) text += " (" + Text(country) + ")";
  return text;
}

int ShowLocale(std::ostream& out) {
  std::string error;
  // A failed load or a missing symbol ends the command here, before any line is printed.
  const LocaleFunctions* f = LoadLocaleFunctions(error);
  if (!f) {
    std::cerr << "mivora locale: " << error << "\n";
    return kExitFailed;
  }
  const auto line = [&](const char* name, const std::string& value) {
    // Values start after 24 columns: "GetLangID" has 9 characters and gets 15 spaces. A name must
    // not exceed 24 characters, or the unsigned subtraction wraps to a huge count.
    out << name << std::string(24 - std::string(name).size(), ' ') << value << "\n";
  };
  const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
  line("GetLangID", Hex(f->GetLangID()));
  line("GetCountryID", Hex(f->GetCountryID()));
  line("GetLocale", Hex(f->GetLocale()));
  line("GetLangIDString", Text(f->GetLangIDString()));
  line("GetCountryIDString", Text(f->GetCountryIDString()));
  line("GetUILangID", Hex(f->GetUILangID()));
  line("GetUICountryID", Hex(f->GetUICountryID()));
  line("GetUILocale", Hex(f->GetUILocale()));
  line("GetUILangIDString", Text(f->GetUILangIDString()));
  line("GetUICountryIDString", Text(f->GetUICountryIDString()));
  line("IsRightToLeftLanguage", flag(f->IsRightToLeftLanguage()));
  line("IsRightToLeft", flag(f->IsRightToLeft()));
  line("IsRightToLeftUI", flag(f->IsRightToLeftUI()));
  line("IsTableRightToLeft", flag(f->IsTableRightToLeft()));
  line("GetLeftToRightMark", Hex(f->GetLeftToRightMark()));
  line("locale (English name)", EnglishName(f->GetLocale()));
  line("UI language (English)", EnglishName(f->GetUILocale()));
  return kExitOk;
}

}  // namespace

const Command kLocaleCommand = {
    "locale",
    "usage: mivora locale\n  Shows the user locale and the UI language as the library's ZYVOLocale functions\n"
    "  see them (identifiers in hexadecimal), with the right-to-left switches.\n",
    "show the user locale and the UI language", [](const std::vector<std::string>& words) {
      // Built only for its check, so a stray word is refused before the library is loaded.
      Args(words, {}, {}).ExpectPositional(0, 0);
      return ShowLocale(std::cout);
    }};

}  // namespace mivora
