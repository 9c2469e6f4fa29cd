// Help files: the copy for the UI language, and the viewers opened with it.
#include <sstream>
#include <vector>

#include "ZYVOLocale.h"
#include "locale_fixture.h"
#include "runtime/utf.h"
#include "shell/help_viewers.h"
#include "shell/shell_open.h"

namespace zyvo::testing {
namespace {

// One lookup: the reference as a caller would give it, the extension to use when it has none, and
// the path that must come back. An empty expected text means that no file was found.
struct HelpCase {
  std::string reference;  // "@" stands for the profile's root
  std::string extension;
  std::string expected;   // likewise
};

class HelpFileTest : public LocaleTest {
 protected:
  // Replaces only the first "@" and leaves text without one unchanged, so bare names and empty
  // results pass straight through.
  std::string Expand(const std::string& text) const {
    std::string out = text;
    if (const std::size_t at = out.find('@'); at != std::string::npos) out.replace(at, 1, profile_.root());
    return out;
  }

  // Resolves every reference in one child (the UI language is settled once).
  std::vector<std::string> Resolve(const std::vector<HelpCase>& cases) {
    // The child hands back a single string, so the results are joined as lines.
    const std::string joined = InChild([&] {
      std::string out;
      for (const HelpCase& c : cases) {
        // Filled beforehand so that a lookup that leaves the result unwritten shows up as "stale".
        std::u16string result = u"stale";
        const std::u16string reference = Utf8ToUtf16(Expand(c.reference));
        const std::u16string extension = Utf8ToUtf16(c.extension);
        const char16_t* text = ZYVOLocale::GetLocaleHelpFile(reference.c_str(), result, extension.c_str());
        // The returned pointer must be the result's own text, because callers may use either. The
        // line end is added even for an empty result, so every case keeps its line.
        out += (text == result.c_str() ? Utf16ToUtf8(result) : "(not the result's text)") + "\n";
      }
      return out;
    });
    std::vector<std::string> lines;
    std::istringstream in(joined);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  void Check(const std::vector<HelpCase>& cases) {
    const std::vector<std::string> got = Resolve(cases);
    // Stops before the loop when the count is off, since got[i] could then run past the end; the
    // first line is printed as a hint.
    ASSERT_EQ(got.size(), cases.size()) << (got.empty() ? "" : got[0]);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], Expand(cases[i].expected)) << cases[i].reference;
  }
};

TEST_F(HelpFileTest, GermanCopiesAreFoundBeforeTheEnglishOne) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  WriteFile(HelpFolder() + "/App.chm");
  WriteFile(HelpFolder() + "/de/App.chm");
  WriteFile(HelpFolder() + "/Only.hlp");
  WriteFile(profile_.Path("Docs/App.chm"));
  WriteFile(profile_.Path("Docs/de-DE/App.chm"));
  WriteFile(profile_.Path("Docs/de/App.chm"));
  WriteFile(profile_.Path("Docs/de/Guide.chm"));
  WriteFile(profile_.Path("Docs/Guide.chm"));
  WriteFile(profile_.Path("Docs/Readme.txt"));
  // A bare name is looked up in the help folder, one with a path in its own folder; de-DE comes
  // before de, and the folder itself last. The extension is added only when the name has none, so
  // "App.chm" with ".HLP" still finds the chm, and ".CHM" matches a file ending in ".chm". What
  // follows "::" or ">" is set aside for the search and put back afterwards, even when the file is
  // missing; in "Guide::/a>b.htm" the "::" comes first, so the ">" stays part of the topic. A
  // folder is not a help file.
  Check({
      {"App", ".CHM", "@/common/Mivora/help/de/App.chm"},
      {"App.chm", ".HLP", "@/common/Mivora/help/de/App.chm"},
      {"Only", ".HLP", "@/common/Mivora/help/Only.hlp"},
      {"@/Docs/App.chm::/topic.htm", ".CHM", "@/Docs/de-DE/App.chm::/topic.htm"},
      {"@/Docs/App.chm>main", ".CHM", "@/Docs/de-DE/App.chm>main"},
      {"@/Docs/Guide::/a>b.htm", ".CHM", "@/Docs/de/Guide.chm::/a>b.htm"},
      {"@/Docs/Readme.txt", ".CHM", "@/Docs/Readme.txt"},
      {"@/Docs/Missing.chm::/topic.htm", ".CHM", "::/topic.htm"},
      {"@/Nowhere/App.chm", ".CHM", ""},
      {"@/Docs", ".CHM", ""},
      {"@/Docs/de", ".CHM", ""},
      {"", ".CHM", ""},
  });
}

TEST_F(HelpFileTest, EnglishTriesOnlyTheFolderItself) {
  UseLocaleEnvironment({});
  WriteFile(profile_.Path("Docs/de/App.chm"));
  WriteFile(profile_.Path("Docs/en/App.chm"));
  WriteFile(profile_.Path("Docs/de/Guide.chm"));
  WriteFile(profile_.Path("Docs/App.chm"));
  // Copies in en and de are both passed over. Guide exists only in de, so it counts as not found.
  Check({
      {"@/Docs/App.chm", ".CHM", "@/Docs/App.chm"},
      {"@/Docs/Guide.chm", ".CHM", ""},
  });
}

TEST_F(HelpFileTest, NullReferenceGivesAnEmptyResult) {
  const std::string result = InChild([] {
    std::u16string out = u"stale";
    // Even for a null reference the returned pointer must be readable and the old text cleared,
    // hence nothing on either side of the "|".
    const std::string returned = Utf16ToUtf8(ZYVOLocale::GetLocaleHelpFile(nullptr, out, u".CHM"));
    return returned + "|" + Utf16ToUtf8(out);
  });
  EXPECT_EQ(result, "|");
}

TEST_F(HelpFileTest, ViewersOpenTheLocalizedFile) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  WriteFile(HelpFolder() + "/de/App.chm");
  WriteFile(HelpFolder() + "/de/App.hlp");
  const std::string result = InChild([] {
    std::string opened;
    // Set inside the child and before the first viewer call, so each target is noted down instead
    // of being opened on the desktop.
    zyvo::shell::ReplaceOpener([&](const std::string& target) {
      opened += target + "\n";
      return true;
    });
    std::string seen;
    seen += ZYVOLocale::ZYVO_HtmlHelp(nullptr, u"App::/intro.htm", 0, 0) ? "window " : "null ";
    seen += ZYVOLocale::ZYVO_WinHelp(nullptr, u"App", 3, 0) ? "TRUE " : "FALSE ";
    seen += ZYVOLocale::ZYVO_HtmlHelp(nullptr, u"Missing::/intro.htm", 0, 0) ? "window " : "null ";
    seen += ZYVOLocale::ZYVO_WinHelp(nullptr, nullptr, 3, 0) ? "TRUE " : "FALSE ";
    // HELP_QUIT succeeds without opening anything, although App.hlp exists.
    seen += ZYVOLocale::ZYVO_WinHelp(nullptr, u"App", zyvo::shell::HELP_QUIT, 0) ? "TRUE" : "FALSE";
    return seen + "\n" + opened;
  });
  // Only two of the five calls open a file. The topic "::/intro.htm" is not passed on to the
  // opener, which gets the bare file path.
  EXPECT_EQ(result, "window TRUE null FALSE TRUE\n" + HelpFolder() + "/de/App.chm\n" + HelpFolder() + "/de/App.hlp\n");
}

// The desktop's opener is xdg-open found on the path: here a script that
// records what it was given.
TEST_F(HelpFileTest, DesktopOpenerIsStartedWithTheFile) {
  UseLocaleEnvironment({});
  WriteFile(HelpFolder() + "/App.chm");
  const std::string bin = profile_.Path("bin");
  const std::string record = profile_.Path("opened.txt");
  // Written under another name and then moved, so the record appears only once it is complete; the
  // wait below checks for nothing but its existence. The printf adds no line end, which keeps the
  // comparison exact.
  WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > " + record + ".part && mv " + record + ".part " + record + "\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  // The script's folder comes first so that it is found ahead of an installed xdg-open; the old
  // path stays because the script itself needs mv.
  profile_.Set("PATH", bin + ":" + std::getenv("PATH"));
  const std::string result = InChild([] {
    return std::string(ZYVOLocale::ZYVO_HtmlHelp(nullptr, u"App", 0, 0) ? "window" : "null");
  });
  EXPECT_EQ(result, "window");
  // The opener runs on its own; wait for its record (bounded).
  for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) usleep(10000);
  // If the record has not appeared after 500 waits of 10 ms, about 5 seconds, the stream is empty
  // and the comparison fails instead of the test hanging.
  std::ifstream in(record);
  std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(opened, HelpFolder() + "/App.chm");
}

}  // namespace
}  // namespace zyvo::testing
