// ZYVOLocale: the functions that the applications of the product family use
// to agree on the user interface language (localized resources, help files,
// right-to-left layout) and the user locale (formatting, the C library's
// locale). They are exported by the component library (libMivoraFileHelper.so):
// link against it.
//
// Languages are 16-bit language identifiers (zyvo/locale.h): primary language
// in the low 10 bits, sub-language ("country") in the high 6 bits. "English"
// is 0x0409 or 0x0009; for it no ISO names and no resource folders exist.
//
// The state behind these functions is process-wide and filled on first use:
// - the UI language is HKEY_CURRENT_USER\Software\ZYVO "UILANGID" (a 32-bit
//   number, low 16 bits) when that names a supported language, else the
//   user's default UI language (the locale environment);
// - the user locale is the user's default language;
// - the localized resource folders are, below the shared program files
//   folder, Mivora/bin/LANG-COUNTRY and Mivora/bin/LANG (ISO 639 and ISO 3166
//   names, for example Mivora/bin/de-DE and Mivora/bin/de); a folder counts
//   only when it holds something.
// It is never refreshed: a change takes effect in a new process, except the
// "RTLUI" and "TABLERTL" switches, which are read on every call. The
// component library fills it when it is first called (any entry point), so a
// host that wants SetupEXEOverRide calls it before anything else.
//
// Returned string pointers point into that state and stay valid while the
// library is loaded. After the first call the functions only read the state
// and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "zyvo/locale.h"

#define ZYVO_LOCALE_API __attribute__((visibility("default")))

namespace ZYVOLocale {

// The user locale: primary language, sub-language, and both as a language
// identifier (GetCountryID() * 1024 + GetLangID()).
ZYVO_LOCALE_API WORD GetLangID();
ZYVO_LOCALE_API WORD GetCountryID();
ZYVO_LOCALE_API LANGID GetLocale();
// ISO 639 and ISO 3166 names of the user locale ("de", "DE"); empty for English.
ZYVO_LOCALE_API const char16_t* GetLangIDString();
ZYVO_LOCALE_API const char16_t* GetCountryIDString();

// The UI language, likewise.
ZYVO_LOCALE_API WORD GetUILangID();
ZYVO_LOCALE_API WORD GetUICountryID();
ZYVO_LOCALE_API LANGID GetUILocale();
ZYVO_LOCALE_API const char16_t* GetUILangIDString();
ZYVO_LOCALE_API const char16_t* GetUICountryIDString();

// Right to left. All are false unless the UI language is written right to
// left. Then, from HKEY_CURRENT_USER\Software\ZYVO (string values; any text
// but "false", in any case, means on; a text over 129 characters counts as
// absent): IsRightToLeft is "RTL" (default on, read once); IsRightToLeftUI is
// IsRightToLeft and "RTLUI" (default on); IsTableRightToLeft is IsRightToLeft
// and "TABLERTL" (default off).
ZYVO_LOCALE_API bool IsRightToLeftLanguage();
ZYVO_LOCALE_API bool IsRightToLeft();
ZYVO_LOCALE_API bool IsRightToLeftUI();
ZYVO_LOCALE_API bool IsTableRightToLeft();
// U+200E, the left-to-right mark.
ZYVO_LOCALE_API char16_t GetLeftToRightMark();

// Sets the C library's locale of one category to the user locale, as
// "LANG_COUNTRY.CODESET" (for example "de_DE.UTF-8"); when the system refuses
// that, the locale stays as it was. Categories are numbered 0 all, 1 collate,
// 2 ctype, 3 monetary, 4 numeric, 5 time; others are ignored. This changes the
// whole process's C formatting.
ZYVO_LOCALE_API void SetLocale(DWORD category);
// The calling thread's locale becomes the user locale; its UI language the UI language.
ZYVO_LOCALE_API void SetThreadLocale();
ZYVO_LOCALE_API void SetThreadUILocale();

// Pins the UI language of this process. Accepted (true) only before anything
// has determined the UI language and only for a supported language.
ZYVO_LOCALE_API bool SetupEXEOverRide(LANGID language);

// Localized resource libraries are shared libraries loaded with dlopen; a
// module handle (HMODULE) is a dlopen handle, the caller's to dlclose.
//
// LoadLocalizedResFromFile loads fileName (a bare file name) from the
// language-country folder, else from the language folder; null when no
// folder holds it, it does not load, the UI language is English, or the UI
// language is right to left with the right-to-left UI switched off.
ZYVO_LOCALE_API HMODULE LoadLocalizedResFromFile(const char16_t* fileName);
// The localized resource library of a loaded module (a dlopen handle, also
// dlopen(nullptr) for the program): "Res" + the module's file name, where a
// library's "lib" prefix is dropped and a program's name gets ".so" — for
// libMivoraFileHelper.so it is ResMivoraFileHelper.so, for the program mivora
// Resmivora.so. Null for a null module and in the cases above.
ZYVO_LOCALE_API HMODULE LoadLocalizedRes(HMODULE module);

// Finds the copy of a help file for the UI language. helpFile is a path,
// optionally followed by a "::topic" or ">window" suffix; a name without a
// folder is looked up in the shared program files folder's Mivora/help, one
// without an extension gets defaultExtension (".CHM", ".HLP"). Tried in
// order: FOLDER/LANG-COUNTRY/FILE, FOLDER/LANG/FILE, FOLDER/FILE. result (the
// caller's) becomes the first that exists plus the suffix, or just the suffix
// when none does; empty for an empty reference or one that names a folder.
// Returns result's text.
ZYVO_LOCALE_API const char16_t* GetLocaleHelpFile(const char16_t* helpFile, std::u16string& result,
                                                  const char16_t* defaultExtension);
// Open the localized help file (default extension ".HLP" and ".CHM") with the
// desktop's viewer: the platform's WinHelp and HtmlHelp take the command and
// data unchanged. TRUE, and a non-null handle, when the viewer was started.
ZYVO_LOCALE_API BOOL ZYVO_WinHelp(HWND window, const char16_t* helpFile, UINT command, std::uintptr_t data);
ZYVO_LOCALE_API HWND ZYVO_HtmlHelp(HWND window, const char16_t* helpFile, UINT command, std::uintptr_t data);

}  // namespace ZYVOLocale
