// The process-wide language state behind the ZYVOLocale functions: the UI
// language with its ISO names and resource folders, and the user locale.
// Written on first use under StateLock(), read without a lock afterwards.
#pragma once

#include <mutex>
#include <string>

#include "zyvo/locale.h"

namespace mivora::locale {

struct UiLanguageState {
  WORD uiPrimary = 0;
  WORD uiSub = 0;
  bool overridePending = false;  // set by SetupEXEOverRide
  std::u16string uiLangIso;      // empty for English
  std::u16string uiCountryIso;
  std::string uiLangFolder;         // .../Mivora/bin/LANG, or empty
  std::string uiLangCountryFolder;  // .../Mivora/bin/LANG-COUNTRY, or empty
};

struct UserLocaleState {
  WORD langPrimary = 0;  // 0: not filled yet
  WORD langSub = 0;
  std::u16string langIso;
  std::u16string countryIso;
};

UiLanguageState& UiState();
UserLocaleState& UserState();
std::recursive_mutex& StateLock();

// 0x0409 and 0x0009: no ISO names and no resource folders.
bool IsEnglish(LANGID language);
// True when a supported locale has the primary language of language (false for 0).
bool IsLanguageSupported(LANGID language);
// The ISO 639 and ISO 3166 names of a language identifier; both empty when
// the language name is not known.
void ReadIsoNames(LANGID language, std::u16string& languageIso, std::u16string& countryIso);

// Settle the UI language (when not yet settled or when an override is
// pending) and then the user locale (while it is not filled).
void InitUiLanguage();
void InitUserLocale();

}  // namespace mivora::locale
