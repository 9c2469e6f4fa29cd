// mivora locale and mivora helpfile, run as programs in a throw-away profile.
#include "locale_fixture.h"
#include "run_program.h"

#include <sstream>

namespace zyvo::testing {
namespace {

using LocaleCommandTest = LocaleTest;

// The value a "NAME   VALUE" line of mivora locale gives for name.
std::string ValueOf(const std::string& output, const std::string& name) {
  // The search text is the name plus a blank, so "GetLangID" does not match the "GetLangIDString"
  // line. The first match wins.
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + " ", 0) == 0) {
      // Everything between the name and the first non-blank is padding. If only blanks follow, the
      // value is empty and find_first_not_of gives npos, which must not reach substr.
      const std::size_t start = line.find_first_not_of(' ', name.size());
      return start == std::string::npos ? "" : line.substr(start);
    }
  // Differs from "", so a missing line cannot pass where an empty value is expected.
  return "(no line " + name + ")";
}

TEST_F(LocaleCommandTest, LocaleShowsGermanFromTheEnvironment) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  const ProgramResult run = RunProgram(BuildProgram("mivora"), {"locale"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The low ten bits of a locale are its language and the bits above them its country: 0x0407
  // gives 0x0007 and 0x0407 >> 10 = 1.
  const std::pair<const char*, const char*> expected[] = {
      {"GetLocale", "0x0407"},        {"GetLangID", "0x0007"},       {"GetCountryID", "0x0001"},
      {"GetLangIDString", "de"},      {"GetCountryIDString", "DE"},  {"GetUILocale", "0x0407"},
      {"GetUILangIDString", "de"},    {"GetUICountryIDString", "DE"}, {"IsRightToLeft", "false"},
      {"GetLeftToRightMark", "0x200E"}, {"locale (English name)", "German (Germany)"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(ValueOf(run.output, name), value) << name;
}

TEST_F(LocaleCommandTest, LocaleShowsThePinnedArabicUiLanguageWithItsSwitches) {
  UseLocaleEnvironment({});
  // A program run of its own writes the setting. It has to succeed first, because the next run
  // reads the value from the profile they share.
  ASSERT_EQ(RunProgram(BuildProgram("mivora"), {"reg", "set", "HKCU\\Software\\ZYVO", "UILANGID", "REG_DWORD", "0x401"})
                .exitCode,
            0);
  const ProgramResult run = RunProgram(BuildProgram("mivora"), {"locale"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ValueOf(run.output, "GetLocale"), "0x0409");
  // English has no language name here: the text is empty, not "en".
  EXPECT_EQ(ValueOf(run.output, "GetLangIDString"), "");
  EXPECT_EQ(ValueOf(run.output, "GetUILocale"), "0x0401");
  EXPECT_EQ(ValueOf(run.output, "GetUILangIDString"), "ar");
  EXPECT_EQ(ValueOf(run.output, "IsRightToLeftLanguage"), "true");
  EXPECT_EQ(ValueOf(run.output, "IsRightToLeftUI"), "true");
  // Tables stay left to right although the UI is right to left, because TABLERTL is not written.
  EXPECT_EQ(ValueOf(run.output, "IsTableRightToLeft"), "false");
}

TEST_F(LocaleCommandTest, HelpfileResolvesForTheUiLanguage) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  WriteFile(HelpFolder() + "/de/App.chm");
  WriteFile(HelpFolder() + "/de/App.hlp");
  const std::string mivora = BuildProgram("mivora");
  ProgramResult run = RunProgram(mivora, {"helpfile", "App"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, HelpFolder() + "/de/App.chm\n");
  // --ext replaces .chm in the file name, and the topic from "::" on is carried over unchanged.
  run = RunProgram(mivora, {"helpfile", "App::/intro.htm", "--ext", ".HLP"});
  EXPECT_EQ(run.output, HelpFolder() + "/de/App.hlp::/intro.htm\n");
  // Without a help file the exit code is 1, yet the window part from ">" on is still printed.
  run = RunProgram(mivora, {"helpfile", "Missing>main"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, ">main\n");
  EXPECT_EQ(RunProgram(mivora, {"helpfile"}).exitCode, 2);
}

}  // namespace
}  // namespace zyvo::testing
