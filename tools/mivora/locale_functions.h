// The ZYVOLocale functions of the component library, for the commands that
// show them. mivora does not link the component library (the runtime loads
// it like any host's), so they are found in the loaded library by their
// symbol names; the types come from ZYVOLocale.h.
#pragma once

#include <string>

#include "ZYVOLocale.h"

namespace mivora {

struct LocaleFunctions {
  decltype(&ZYVOLocale::GetLangID) GetLangID;
  decltype(&ZYVOLocale::GetCountryID) GetCountryID;
  decltype(&ZYVOLocale::GetLocale) GetLocale;
  decltype(&ZYVOLocale::GetLangIDString) GetLangIDString;
  decltype(&ZYVOLocale::GetCountryIDString) GetCountryIDString;
  decltype(&ZYVOLocale::GetUILangID) GetUILangID;
  decltype(&ZYVOLocale::GetUICountryID) GetUICountryID;
  decltype(&ZYVOLocale::GetUILocale) GetUILocale;
  decltype(&ZYVOLocale::GetUILangIDString) GetUILangIDString;
  decltype(&ZYVOLocale::GetUICountryIDString) GetUICountryIDString;
  decltype(&ZYVOLocale::IsRightToLeftLanguage) IsRightToLeftLanguage;
  decltype(&ZYVOLocale::IsRightToLeft) IsRightToLeft;
  decltype(&ZYVOLocale::IsRightToLeftUI) IsRightToLeftUI;
  decltype(&ZYVOLocale::IsTableRightToLeft) IsTableRightToLeft;
  decltype(&ZYVOLocale::GetLeftToRightMark) GetLeftToRightMark;
  decltype(&ZYVOLocale::GetLocaleHelpFile) GetLocaleHelpFile;
};

// Loads the component library of this build (kept loaded) and finds the
// functions; null, with the reason in error, when that fails.
const LocaleFunctions* LoadLocaleFunctions(std::string& error);

}  // namespace mivora
