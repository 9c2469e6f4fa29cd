/*
 * Loads the component library at run time and fills one process-wide table of function pointers,
 * which the caller uses but does not own. The library handle is not closed, because the pointers
 * lead into its code. If the load or a lookup fails, the caller gets null and the reason in its
 * error string.
 */
#include "locale_functions.h"

#include <dlfcn.h>

#include "install_layout.h"

namespace mivora {
namespace {

template <class Function>
bool Find(void* library, const char* symbol, Function& function, std::string& error) {
  // The type comes from the field passed in and dlsym cannot check it, so symbol must name a
  // function of that very signature.
  function = reinterpret_cast<Function>(dlsym(library, symbol));
  if (!function) error = std::string("the component library has no ") + symbol;
  return function != nullptr;
}

}  // namespace

const LocaleFunctions* LoadLocaleFunctions(std::string& error) {
  static LocaleFunctions functions;
  void* library = dlopen(ComponentLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = reason ? reason : "the component library does not load";
    return nullptr;
  }
  LocaleFunctions& f = functions;
  // The chain stops at the first missing symbol, so error names that one. A mangled name carries
  // the parameter types, so a changed parameter list needs a new string here.
  const bool found =
      Find(library, "_ZN10ZYVOLocale9GetLangIDEv", f.GetLangID, error) &&
      Find(library, "_ZN10ZYVOLocale12GetCountryIDEv", f.GetCountryID, error) &&
      Find(library, "_ZN10ZYVOLocale9GetLocaleEv", f.GetLocale, error) &&
      Find(library, "_ZN10ZYVOLocale15GetLangIDStringEv", f.GetLangIDString, error) &&
      Find(library, "_ZN10ZYVOLocale18GetCountryIDStringEv", f.GetCountryIDString, error) &&
      Find(library, "_ZN10ZYVOLocale11GetUILangIDEv", f.GetUILangID, error) &&
      Find(library, "_ZN10ZYVOLocale14GetUICountryIDEv", f.GetUICountryID, error) &&
      Find(library, "_ZN10ZYVOLocale11GetUILocaleEv", f.GetUILocale, error) &&
      Find(library, "_ZN10ZYVOLocale17GetUILangIDStringEv", f.GetUILangIDString, error) &&
      Find(library, "_ZN10ZYVOLocale20GetUICountryIDStringEv", f.GetUICountryIDString, error) &&
      Find(library, "_ZN10ZYVOLocale21IsRightToLeftLanguageEv", f.IsRightToLeftLanguage, error) &&
      Find(library, "_ZN10ZYVOLocale13IsRightToLeftEv", f.IsRightToLeft, error) &&
      Find(library, "_ZN10ZYVOLocale15IsRightToLeftUIEv", f.IsRightToLeftUI, error) &&
      Find(library, "_ZN10ZYVOLocale18IsTableRightToLeftEv", f.IsTableRightToLeft, error) &&
      Find(library, "_ZN10ZYVOLocale18GetLeftToRightMarkEv", f.GetLeftToRightMark, error) &&
      Find(library,
           "_ZN10ZYVOLocale17GetLocaleHelpFileEPKDsRNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEES1_",
           f.GetLocaleHelpFile, error);
  return found ? &functions : nullptr;
}

}  // namespace mivora
