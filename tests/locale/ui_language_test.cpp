// The ZYVOLocale languages: the UI language from "UILANGID" or the default,
// its ISO names and resource folders, the user locale, the override, the
// right-to-left switches and the localized resource libraries.
#include <clocale>
#include <cstdio>
#include <sstream>

#include "ZYVOLocale.h"
#include "locale_fixture.h"
#include "runtime/utf.h"

// Declared here by hand so that a test can make a plain entry-point call that has nothing to do
// with languages.
extern "C" HRESULT DllCanUnloadNow();

namespace zyvo::testing {
namespace {

// Pads to at least four digits and cuts nothing off: 7 gives 0x0007, and 0x10407 would give
// 0x10407.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// What the getters say, one "name=value" per line, in a child.
std::string Getters() {
  // The first getter settles the languages, so the settings must be written before this runs. The
  // thread's UI language is read after the locale getters and so shows what settling did to it:
  // with German pinned it is 0x0407 even on an English system.
  std::ostringstream out;
  out << "UILocale=" << Hex(ZYVOLocale::GetUILocale()) << "\n"
      << "UILang=" << Hex(ZYVOLocale::GetUILangID()) << "\n"
      << "UICountry=" << Hex(ZYVOLocale::GetUICountryID()) << "\n"
      << "UILangIso=" << Utf16ToUtf8(ZYVOLocale::GetUILangIDString()) << "\n"
      << "UICountryIso=" << Utf16ToUtf8(ZYVOLocale::GetUICountryIDString()) << "\n"
      << "Locale=" << Hex(ZYVOLocale::GetLocale()) << "\n"
      << "LangIso=" << Utf16ToUtf8(ZYVOLocale::GetLangIDString()) << "\n"
      << "CountryIso=" << Utf16ToUtf8(ZYVOLocale::GetCountryIDString()) << "\n"
      << "ThreadUILanguage=" << Hex(GetThreadUILanguage()) << "\n"
      << "RTLLanguage=" << ZYVOLocale::IsRightToLeftLanguage() << "\n"
      << "RTL=" << ZYVOLocale::IsRightToLeft() << "\n"
      << "RTLUI=" << ZYVOLocale::IsRightToLeftUI() << "\n"
      << "TableRTL=" << ZYVOLocale::IsTableRightToLeft() << "\n"
      << "Resources=" << LoadedFrom(ZYVOLocale::LoadLocalizedResFromFile(u"ResMivoraFileHelper.so"))
      << "\n";
  return out.str();
}

// Splits each line at its first "=", so a path that contains another one stays whole.
std::map<std::string, std::string> Parse(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (const std::size_t eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  // A note such as "child died" has no "=" in it. Kept under "error", it reaches the failure
  // message, and the map returned is not empty.
  if (values.empty()) values["error"] = text;
  return values;
}

// expected lists only the getters a case is about. Check does not look at the others.
struct UiCase {
  const char* name;
  std::map<std::string, std::string> environment;
  DWORD uiLanguageId;  // 0: not written
  std::vector<std::pair<std::u16string, std::u16string>> switches;
  std::map<std::string, std::string> expected;
};

// Runs each case in a child of its own, because the library keeps its languages once they are
// settled, and a second case in the same process would see those of the first.
class UiLanguageTest : public LocaleTest {
 protected:
  std::map<std::string, std::string> Run(const UiCase& c) {
    UseLocaleEnvironment(c.environment);
    return Parse(InChild([&] {
      // The children of one test share the profile, so the settings written for an earlier case
      // would still be there.
      ForgetSettings();
      // With no identifier and no switches nothing is written, and the key itself stays missing.
      // The right-to-left cases depend on that difference.
      if (c.uiLanguageId) WriteUiLanguageId(c.uiLanguageId);
      for (const auto& [name, value] : c.switches) WriteSwitch(name, value);
      return Getters();
    }));
  }

  void Check(const UiCase& c) {
    const std::map<std::string, std::string> got = Run(c);
    for (const auto& [key, value] : c.expected) {
      const auto it = got.find(key);
      // begin() is valid here because Parse returns at least one entry. If the child failed, that
      // entry is its note, so the message reads "(missing: child died)".
      EXPECT_EQ(it == got.end() ? "(missing: " + got.begin()->second + ")" : it->second, value) << c.name << ": " << key;
    }
  }
};

TEST_F(UiLanguageTest, UiLanguageIdPicksTheLanguageAndItsResourceFolder) {
  PutResourceLibrary(ResourceFolder("de"));
  const std::string german = ResourceFolder("de") + "/ResMivoraFileHelper.so";
  // A pinned identifier counts with its low 16 bits only: 0x00010407 & 0xFFFF = 0x0407. One that
  // is not supported, 0x0201, gives way to the language of the environment. The pinned value moves
  // the UI language but not Locale, which follows the environment. For English the ISO names are
  // empty and no resource library is loaded.
  const UiCase cases[] = {
      {"German pinned on an English system", {}, 0x0407, {},
       {{"UILocale", "0x0407"}, {"UILang", "0x0007"}, {"UICountry", "0x0001"}, {"UILangIso", "de"},
        {"UICountryIso", "DE"}, {"ThreadUILanguage", "0x0407"}, {"Locale", "0x0409"}, {"LangIso", ""},
        {"CountryIso", ""}, {"Resources", german}}},
      {"upper bits of UILANGID are ignored", {}, 0x00010407, {}, {{"UILocale", "0x0407"}}},
      {"German from the environment", {{"LANG", "de_DE.UTF-8"}}, 0, {},
       {{"UILocale", "0x0407"}, {"Locale", "0x0407"}, {"LangIso", "de"}, {"CountryIso", "DE"},
        {"Resources", german}}},
      {"unsupported language falls back to the default", {{"LANG", "de_DE.UTF-8"}}, 0x0201, {},
       {{"UILocale", "0x0407"}, {"ThreadUILanguage", "0x0407"}}},
      {"English pinned: no names, no resources", {{"LANG", "de_DE.UTF-8"}}, 0x0409, {},
       {{"UILocale", "0x0409"}, {"UILangIso", ""}, {"UICountryIso", ""}, {"ThreadUILanguage", "0x0409"},
        {"Locale", "0x0407"}, {"Resources", "null"}}},
      {"English by default", {}, 0, {}, {{"UILocale", "0x0409"}, {"Locale", "0x0409"}, {"Resources", "null"}}},
      {"French has no resource folder", {{"LANG", "fr_FR.UTF-8"}}, 0, {},
       {{"UILocale", "0x040C"}, {"UILangIso", "fr"}, {"Resources", "null"}}},
  };
  for (const UiCase& c : cases) Check(c);
}

TEST_F(UiLanguageTest, LanguageCountryFolderCountsOnlyWhenItHoldsFiles) {
  PutResourceLibrary(ResourceFolder("de"));
  // The folder exists but is empty, so it must not hide the library in de.
  std::filesystem::create_directories(ResourceFolder("de-DE"));
  const UiCase empty = {"empty de-DE", {{"LANG", "de_DE.UTF-8"}}, 0, {},
                        {{"Resources", ResourceFolder("de") + "/ResMivoraFileHelper.so"}}};
  Check(empty);
  // Now both folders hold the library, and the more specific de-DE wins over de.
  PutResourceLibrary(ResourceFolder("de-DE"));
  const UiCase filled = {"filled de-DE", {{"LANG", "de_DE.UTF-8"}}, 0, {},
                         {{"Resources", ResourceFolder("de-DE") + "/ResMivoraFileHelper.so"}}};
  Check(filled);
  // A language-country folder that holds other files only: the language folder serves.
  std::filesystem::remove(ResourceFolder("de-DE") + "/ResMivoraFileHelper.so");
  // The folder is no longer empty, yet it lacks the library asked for. The expected result is
  // again the one in de, so the first case is used once more.
  WriteFile(ResourceFolder("de-DE") + "/other.txt");
  Check(empty);
}

TEST_F(UiLanguageTest, RightToLeftSwitches) {
  PutResourceLibrary(ResourceFolder("ar"));
  const std::string arabic = ResourceFolder("ar") + "/ResMivoraFileHelper.so";
  // The longest switch value that counts has 129 characters, so 130 is the first length treated as
  // if the value were absent.
  const std::u16string longText(130, u'x');
  // Also shows that TABLERTL needs no particular word: a text of x's turns it on, as "yes" does.
  const std::u16string longestText(129, u'x');
  // For an Arabic UI with the key present, an absent RTL or RTLUI counts as on and an absent
  // TABLERTL as off. With the key missing, RTL and RTLUI are off as well. The word false switches
  // off in any mix of cases. RTL off overrules the other two, while RTLUI off also leaves the
  // Arabic resources unloaded. IsRightToLeftLanguage looks at the language alone and ignores the
  // switches.
  const UiCase cases[] = {
      {"Arabic, no switches", {}, 0x0401, {},
       {{"RTLLanguage", "1"}, {"RTL", "1"}, {"RTLUI", "1"}, {"TableRTL", "0"}, {"Resources", arabic}}},
      {"Arabic from the environment, the ZYVO key missing: switches off", {{"LANG", "ar_SA.UTF-8"}}, 0, {},
       {{"RTLLanguage", "1"}, {"RTL", "0"}, {"RTLUI", "0"}}},
      {"Arabic, RTLUI FALSE", {}, 0x0401, {{u"RTLUI", u"FALSE"}},
       {{"RTL", "1"}, {"RTLUI", "0"}, {"TableRTL", "0"}, {"Resources", "null"}}},
      {"Arabic, tables on", {}, 0x0401, {{u"TABLERTL", u"yes"}}, {{"TableRTL", "1"}}},
      {"Arabic, RTL false switches everything off", {}, 0x0401,
       {{u"RTL", u"False"}, {u"RTLUI", u"true"}, {u"TABLERTL", u"true"}},
       {{"RTLLanguage", "1"}, {"RTL", "0"}, {"RTLUI", "0"}, {"TableRTL", "0"}}},
      {"a switch over 129 characters counts as absent", {}, 0x0401, {{u"TABLERTL", longText}}, {{"TableRTL", "0"}}},
      {"a switch of 129 characters counts", {}, 0x0401, {{u"TABLERTL", longestText}}, {{"TableRTL", "1"}}},
      {"German ignores the switches", {}, 0x0407, {{u"RTL", u"true"}, {u"RTLUI", u"true"}, {u"TABLERTL", u"true"}},
       {{"RTLLanguage", "0"}, {"RTL", "0"}, {"RTLUI", "0"}, {"TableRTL", "0"}}},
  };
  for (const UiCase& c : cases) Check(c);
}

TEST_F(UiLanguageTest, RtlIsKeptButRtlUiAndTableRtlAreReadOnEveryCall) {
  const std::string result = InChild([] {
    // Writing the identifier also creates the key, so the absent RTL and RTLUI start as on.
    WriteUiLanguageId(0x0401);
    std::string seen = std::to_string(ZYVOLocale::IsRightToLeft()) + std::to_string(ZYVOLocale::IsRightToLeftUI()) +
                       std::to_string(ZYVOLocale::IsTableRightToLeft());
    // All three switches are turned round after they have been read once. The first round gives
    // "110" and the second "101": RTL keeps its first answer, while RTLUI and TABLERTL follow the
    // registry.
    WriteSwitch(u"RTL", u"false");
    WriteSwitch(u"RTLUI", u"false");
    WriteSwitch(u"TABLERTL", u"true");
    seen += std::to_string(ZYVOLocale::IsRightToLeft()) + std::to_string(ZYVOLocale::IsRightToLeftUI()) +
            std::to_string(ZYVOLocale::IsTableRightToLeft());
    return seen;
  });
  EXPECT_EQ(result, "110101");
}

TEST_F(UiLanguageTest, OverrideWorksOnlyBeforeTheUiLanguageIsSettled) {
  UseLocaleEnvironment({});
  const std::string result = InChild([] {
    std::string seen;
    // A refused language settles nothing, so the next call can still be accepted.
    seen += ZYVOLocale::SetupEXEOverRide(0x0201) ? "accepted " : "refused ";  // not supported
    seen += ZYVOLocale::SetupEXEOverRide(0x0407) ? "accepted " : "refused ";
    seen += Hex(ZYVOLocale::GetUILocale()) + " " + Utf16ToUtf8(ZYVOLocale::GetUILangIDString()) + " ";
    // No environment and no identifier leave the thread at 0x0409. A pinned UILANGID would have
    // changed it.
    seen += Hex(GetThreadUILanguage()) + " ";  // the override leaves the thread alone
    // By now the language is settled, so even a supported one is refused.
    seen += ZYVOLocale::SetupEXEOverRide(0x040C) ? "accepted" : "refused";
    return seen;
  });
  EXPECT_EQ(result, "refused accepted 0x0407 de 0x0409 refused");
  // Needs a fresh child, since the first one's settled language ended with it.
  const std::string afterGetter = InChild([] {
    // Asking for the user's language, not the UI language, is already enough to settle both and
    // close the way for an override.
    ZYVOLocale::GetLangID();
    return std::string(ZYVOLocale::SetupEXEOverRide(0x0407) ? "accepted" : "refused");
  });
  EXPECT_EQ(afterGetter, "refused");
}

TEST_F(UiLanguageTest, ThreadSettingsAndTheLeftToRightMark) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  const std::string result = InChild([] {
    WriteUiLanguageId(0x0401);
    // French is neither the user's language nor the pinned one, so a value left untouched would
    // show up in the result.
    SetThreadUILanguage(0x040C);
    // Takes the user locale from the environment, 0x0407, and not the pinned Arabic.
    ZYVOLocale::SetThreadLocale();
    std::string seen = Hex(GetThreadLocale()) + " ";
    // Set again, because settling the languages during the calls above may have changed the
    // thread's UI language.
    SetThreadUILanguage(0x040C);
    // Unlike SetThreadLocale, this applies the pinned UI language, so French becomes 0x0401.
    ZYVOLocale::SetThreadUILocale();
    seen += Hex(GetThreadUILanguage()) + " " + Hex(ZYVOLocale::GetLeftToRightMark());
    return seen;
  });
  EXPECT_EQ(result, "0x0407 0x0401 0x200E");
}

TEST_F(UiLanguageTest, SetLocaleSetsTheCategoriesItIsAskedFor) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  // The system may not have the German locale: then nothing changes.
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  // Both outcomes are valid: with German installed the result is "C de_DE.UTF-8 C de_DE.UTF-8",
  // and without it four times "C".
  const std::string expected = german ? "de_DE.UTF-8" : "C";
  if (german) freelocale(german);
  // setlocale changes the whole process, so the calls are made in a child and the other tests keep
  // their locale.
  const std::string result = InChild([] {
    ZYVOLocale::SetLocale(99);  // not a category: nothing changes
    // Copied into a string at once, since a later setlocale call may overwrite the text it
    // returned.
    std::string seen = std::string(std::setlocale(LC_NUMERIC, nullptr)) + " ";
    // The category numbers are those of the Windows C runtime, not of the C library here: 4 is the
    // numeric category and 0 all of them. LC_TIME therefore still says "C" after this call.
    ZYVOLocale::SetLocale(4);
    seen += std::string(std::setlocale(LC_NUMERIC, nullptr)) + " " + std::setlocale(LC_TIME, nullptr) + " ";
    ZYVOLocale::SetLocale(0);
    seen += std::setlocale(LC_TIME, nullptr);
    return seen;
  });
  EXPECT_EQ(result, "C " + expected + " C " + expected);
}

TEST_F(UiLanguageTest, SetLocaleThatTheSystemRefusesLeavesTheHostsLocale) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  // The C library looks for locales only in this empty folder: it has no German.
  std::filesystem::create_directories(profile_.Path("no-locales"));
  profile_.Set("LOCPATH", profile_.Path("no-locales"));
  const std::string result = InChild([] {
    // A value other than the starting "C", so a refused call that reset the category to "C" would
    // be noticed.
    std::setlocale(LC_TIME, "C.UTF-8");
    ZYVOLocale::SetLocale(4);
    std::string seen = std::string(std::setlocale(LC_NUMERIC, nullptr)) + " " + std::setlocale(LC_TIME, nullptr) + " ";
    // Asking for all categories at once is refused as a whole too: the numeric one stays "C" and
    // the time one "C.UTF-8".
    ZYVOLocale::SetLocale(0);
    seen += std::string(std::setlocale(LC_NUMERIC, nullptr)) + " " + std::setlocale(LC_TIME, nullptr);
    return seen;
  });
  EXPECT_EQ(result, "C C.UTF-8 C C.UTF-8");
}

TEST_F(UiLanguageTest, LocalizedResourceLibraryOfAModule) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  PutResourceLibrary(ResourceFolder("de"));
  // The resource name comes from the module's own file name, with "Res" in front and a leading
  // "lib" dropped: libMivoraFileHelper.so leads to ResMivoraFileHelper.so. This second copy is the
  // one for the test program itself.
  PutResourceLibrary(ResourceFolder("de"), "Reslocale_tests.so");
  // The file exists but cannot be loaded, which must give null just like a missing file.
  WriteFile(ResourceFolder("de") + "/ResBroken.so", "not a library");
  const std::string result = InChild([] {
    // RTLD_NOLOAD returns a handle only if the component is already in the process, so the test
    // program has to have it loaded. Otherwise the handle is null and so is the first result.
    void* component = dlopen(BuildLibrary("libMivoraFileHelper.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    std::string seen = LoadedFrom(ZYVOLocale::LoadLocalizedRes(reinterpret_cast<HMODULE>(component))) + "\n";
    // dlopen with a null name gives the handle of the main program.
    seen += LoadedFrom(ZYVOLocale::LoadLocalizedRes(reinterpret_cast<HMODULE>(dlopen(nullptr, RTLD_NOW)))) + "\n";
    seen += LoadedFrom(ZYVOLocale::LoadLocalizedRes(nullptr)) + "\n";
    seen += LoadedFrom(ZYVOLocale::LoadLocalizedResFromFile(nullptr)) + "\n";
    seen += LoadedFrom(ZYVOLocale::LoadLocalizedResFromFile(u"ResBroken.so")) + "\n";
    seen += LoadedFrom(ZYVOLocale::LoadLocalizedResFromFile(u"ResMissing.so"));
    return seen;
  });
  EXPECT_EQ(result, ResourceFolder("de") + "/ResMivoraFileHelper.so\n" + ResourceFolder("de") +
                        "/Reslocale_tests.so\nnull\nnull\nnull\nnull");
}

TEST_F(UiLanguageTest, FirstEntryPointCallSettlesTheLanguagesAndLoadsTheResources) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  PutResourceLibrary(ResourceFolder("de"));
  const std::string resources = ResourceFolder("de") + "/ResMivoraFileHelper.so";
  const std::string result = InChild([&] {
    // With RTLD_NOLOAD the call only asks whether the library is in the process and does not load
    // it, so the probe does not disturb what it measures.
    const bool loadedBefore = dlopen(resources.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
    // No locale function has been called yet, so whatever changes after this line comes from the
    // entry point.
    DllCanUnloadNow();
    const bool loadedAfter = dlopen(resources.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
    return std::to_string(loadedBefore) + std::to_string(loadedAfter) +
           (ZYVOLocale::SetupEXEOverRide(0x040C) ? " accepted" : " refused");
  });
  // "0" before the call and "1" after it: the resources were loaded in between. The refused
  // override shows that the languages were settled too.
  EXPECT_EQ(result, "01 refused");
}

}  // namespace
}  // namespace zyvo::testing
