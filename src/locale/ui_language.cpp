// The UI language: the user's pinned "UILANGID", else the default UI
// language; its ISO names and its localized resource folders.

#include "files/path_tests.h"
#include "folders/known_folders.h"
#include "locale/locale_state.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"

namespace mivora::locale {
namespace {

constexpr int kIsoNameCapacity = 85;

std::u16string LocaleText(LANGID language, LCTYPE type) {
  char16_t text[kIsoNameCapacity];
  if (GetLocaleInfo(MAKELCID(language, SORT_DEFAULT), type, text, kIsoNameCapacity) <= 0) return {};
  return text;
}

LANGID PinnedUiLanguage() {
  const zyvo::RegKey key = zyvo::RegKey::Open(HKEY_CURRENT_USER, "Software\\ZYVO", KEY_READ);
  if (!key) return 0;
  // Only the low 16 bits count. A missing value becomes 0, which IsLanguageSupported refuses, so
  // the user's default is taken.
  return static_cast<LANGID>(key.ReadDword(u"UILANGID").value_or(0) & 0xFFFF);
}

// The enumeration's callback takes no context: the question and the answer
// live here, used under StateLock().
WORD wantedPrimary = 0;
bool primaryFound = false;

// Reads the locale text as hexadecimal; stops at the first match, at text
// that does not parse and at 0.
BOOL StopAtPrimaryLanguage(LPWSTR localeText) {
  // For example, "0000040C" parses to 0x040C, whose primary language is 0x0C; it matches a wanted
  // 0x0C0C too, since sublanguages are not compared. Returning FALSE ends the enumeration, TRUE
  // asks for the next locale.
  const std::string text = zyvo::Utf16ToUtf8(localeText);
  std::size_t used = 0;
  unsigned long locale = 0;
  try {
    locale = std::stoul(text, &used, 16);
  } catch (const std::exception&) {
    return FALSE;
  }
  if (used != text.size() || locale == 0) return FALSE;
  if (PRIMARYLANGID(LANGIDFROMLCID(static_cast<LCID>(locale))) != wantedPrimary) return TRUE;
  primaryFound = true;
  return FALSE;
}

LANGID SettleUiLanguage(UiLanguageState& ui) {
  // An override was checked by SetupEXEOverRide when it was stored, so it is taken as it is, ahead
  // of the pinned language, and the thread's UI language is not changed. Clearing the flag makes
  // it count once.
  if (ui.overridePending) {
    ui.overridePending = false;
    return MAKELANGID(ui.uiPrimary, ui.uiSub);
  }
  const LANGID userDefault = GetUserDefaultUILanguage();
  LANGID language = PinnedUiLanguage();
  if (language != userDefault && IsLanguageSupported(language)) {
    // If the thread does not accept the pinned language, the user's default is set, so the
    // language returned is the one last asked for.
    if (!SetThreadUILanguage(language)) {
      language = userDefault;
      SetThreadUILanguage(language);
    }
  } else {
    language = userDefault;
    SetThreadUILanguage(language);
  }
  return language;
}

void FindResourceFolders(UiLanguageState& ui) {
  const std::string common = zyvo::folders::CommonFiles();
  if (common.empty()) return;  // no shared program files folder, no resource folders
  const std::string bin = common + "/Mivora/bin/";
  const std::string language = zyvo::Utf16ToUtf8(ui.uiLangIso);
  if (!ui.uiLangIso.empty()) ui.uiLangFolder = bin + language;
  // ReadIsoNames clears the country when the language is unknown, so no path such as "bin/-DE" can
  // arise here.
  if (!ui.uiCountryIso.empty()) ui.uiLangCountryFolder = bin + language + "-" + zyvo::Utf16ToUtf8(ui.uiCountryIso);
  // The country folder is preferred. Only when it is missing or empty is the language folder
  // tested; otherwise that one stays as a second place to look, where the loader checks for the
  // file itself.
  if (!zyvo::files::IsFilledFolder(ui.uiLangCountryFolder)) {
    ui.uiLangCountryFolder.clear();
    if (!zyvo::files::IsFilledFolder(ui.uiLangFolder)) ui.uiLangFolder.clear();
  }
}

}  // namespace

bool IsEnglish(LANGID language) {
  // Only these two identifiers count: British English, 0x0809, gets ISO names and resource folders
  // like any other language.
  return language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) || language == MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL);
}

bool IsLanguageSupported(LANGID language) {
  if (language == 0) return false;
  // The lock guards wantedPrimary and primaryFound for the whole enumeration. SetupEXEOverRide and
  // InitUiLanguage already hold it when they come here.
  std::lock_guard<std::recursive_mutex> guard(StateLock());
  wantedPrimary = PRIMARYLANGID(language);
  primaryFound = false;
  EnumSystemLocales(StopAtPrimaryLanguage, LCID_SUPPORTED);
  return primaryFound;
}

void ReadIsoNames(LANGID language, std::u16string& languageIso, std::u16string& countryIso) {
  countryIso = LocaleText(language, LOCALE_SISO3166CTRYNAME);
  languageIso = LocaleText(language, LOCALE_SISO639LANGNAME);
  if (languageIso.empty()) countryIso.clear();
}

void InitUiLanguage() {
  std::lock_guard<std::recursive_mutex> guard(StateLock());
  UiLanguageState& ui = UiState();
  // A stored override has already filled uiPrimary, so the pending flag is what lets the first
  // settling go on.
  if (ui.uiPrimary != 0 && !ui.overridePending) return;
  const LANGID language = SettleUiLanguage(ui);
  ui.uiPrimary = PRIMARYLANGID(language);
  ui.uiSub = SUBLANGID(language);
  ui.uiLangFolder.clear();
  ui.uiLangCountryFolder.clear();
  if (IsEnglish(language)) return;
  ReadIsoNames(language, ui.uiLangIso, ui.uiCountryIso);
  FindResourceFolders(ui);
}

}  // namespace mivora::locale
