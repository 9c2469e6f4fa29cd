// Applying the languages: the C library's locale and the calling thread's
// locale and UI language.
#include <clocale>
#include <string>

#include "ZYVOLocale.h"
#include "locale/locale_state.h"
#include "runtime/utf.h"

namespace {

constexpr int kTextCapacity = 260;

std::string LocaleText(LCID locale, LCTYPE type) {
  char16_t text[kTextCapacity];
  if (GetLocaleInfo(locale, type, text, kTextCapacity) <= 0) return {};
  return zyvo::Utf16ToUtf8(text);
}

// The C library's category for a category number of the setlocale facility
// the product family was written for; -1 for one it does not know.
int CategoryFor(DWORD category) {
  switch (category) {
    case 0: return LC_ALL;
    case 1: return LC_COLLATE;
    case 2: return LC_CTYPE;
    case 3: return LC_MONETARY;
    case 4: return LC_NUMERIC;
    case 5: return LC_TIME;
    default: return -1;
  }
}

}  // namespace

namespace ZYVOLocale {

// The text is built from the ISO codes, which the C library understands,
// also for English, whose ISO names the state leaves empty.
void SetLocale(DWORD category) {
  mivora::locale::InitUserLocale();
  const LCID locale = MAKELCID(GetLocale(), SORT_DEFAULT);
  const std::string text = LocaleText(locale, LOCALE_SISO639LANGNAME) + "_" +
                           LocaleText(locale, LOCALE_SISO3166CTRYNAME) + "." +
                           LocaleText(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE);
  const int c = CategoryFor(category);
  if (c < 0 || text.size() > kTextCapacity) return;
  // A text the C library refuses changes nothing: the host's locale stays.
  std::setlocale(c, text.c_str());
}

void SetThreadLocale() {
  mivora::locale::InitUserLocale();
  ::SetThreadLocale(MAKELCID(GetLocale(), SORT_DEFAULT));
}

void SetThreadUILocale() {
  mivora::locale::InitUserLocale();
  ::SetThreadUILanguage(GetUILocale());
}

char16_t GetLeftToRightMark() { return u'\u200E'; }

}  // namespace ZYVOLocale
