// The user locale, the state's storage, and the getters of both languages.
#include "ZYVOLocale.h"
#include "locale/locale_state.h"

namespace mivora::locale {

UiLanguageState& UiState() {
  static UiLanguageState state;
  return state;
}

UserLocaleState& UserState() {
  static UserLocaleState state;
  return state;
}

std::recursive_mutex& StateLock() {
  static std::recursive_mutex lock;
  return lock;
}

void InitUserLocale() {
  std::lock_guard<std::recursive_mutex> guard(StateLock());
  UserLocaleState& user = UserState();
  // The test is made under the lock, so a thread that waited while another filled the state
  // returns here.
  if (user.langPrimary != 0) return;
  // The UI language has to be settled before langPrimary is filled, because FilledUiState tests
  // only langPrimary before it hands out the UI state.
  InitUiLanguage();
  const LANGID language = GetUserDefaultLangID();
  user.langPrimary = PRIMARYLANGID(language);
  user.langSub = SUBLANGID(language);
  if (!IsEnglish(language)) ReadIsoNames(language, user.langIso, user.countryIso);
}

namespace {

// The user locale once it is filled; the lock is taken only to fill it.
const UserLocaleState& FilledUserState() {
  if (UserState().langPrimary == 0) InitUserLocale();
  return UserState();
}

const UiLanguageState& FilledUiState() {
  FilledUserState();
  return UiState();
}

}  // namespace
}  // namespace mivora::locale

namespace ZYVOLocale {

using mivora::locale::FilledUiState;
using mivora::locale::FilledUserState;

WORD GetLangID() { return FilledUserState().langPrimary; }
WORD GetCountryID() { return FilledUserState().langSub; }
// The sublanguage goes above the low ten bits: primary 0x07 with sublanguage 0x01 gives 0x0407.
LANGID GetLocale() { return MAKELANGID(GetLangID(), GetCountryID()); }
// The pointer leads into the process-wide state, which owns the text; callers must not free it. It
// is empty for English.
const char16_t* GetLangIDString() { return FilledUserState().langIso.c_str(); }
const char16_t* GetCountryIDString() { return FilledUserState().countryIso.c_str(); }

WORD GetUILangID() { return FilledUiState().uiPrimary; }
WORD GetUICountryID() { return FilledUiState().uiSub; }
LANGID GetUILocale() { return MAKELANGID(GetUILangID(), GetUICountryID()); }
const char16_t* GetUILangIDString() { return FilledUiState().uiLangIso.c_str(); }
const char16_t* GetUICountryIDString() { return FilledUiState().uiCountryIso.c_str(); }

bool SetupEXEOverRide(LANGID language) {
  std::lock_guard<std::recursive_mutex> guard(mivora::locale::StateLock());
  mivora::locale::UiLanguageState& ui = mivora::locale::UiState();
  // An override is accepted once, and only before the UI language is settled. Any getter below
  // GetLangID or above settles it, so this call has to precede them all; afterwards it returns
  // false and changes nothing.
  if (ui.uiPrimary != 0 || ui.uiSub != 0 || !mivora::locale::IsLanguageSupported(language)) return false;
  ui.uiPrimary = PRIMARYLANGID(language);
  ui.uiSub = SUBLANGID(language);
  ui.overridePending = true;
  return true;
}

}  // namespace ZYVOLocale
