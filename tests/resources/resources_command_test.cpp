// mivora resources string, run as a program in a throw-away profile whose
// shared program files folder holds a German language folder: which module a
// string of the component library comes from.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "build_paths.h"
#include "run_program.h"
#include "temp_profile.h"

namespace zyvo::testing {
namespace {

// Runs the real mivora program and compares the exit code and text of its resources string
// command. For each case the test sets the locale, lays out the language folder, clears the
// registry key, pins German if asked and only then runs the command. All cases share one profile,
// so each step must also undo what the case before it left behind.
const char* const kEnglish116 = "Access has been denied by the web server.\r\n\r\nURL : %1\n";
const char* const kGerman116 = "Der Webserver hat den Zugriff verweigert.\r\n\r\nURL : %1\n";

// What the German language folder holds.
enum class Folder { German, Partial, NotALibrary, LaterFormat, NoTables, Absent };

struct Case {
  const char* name;
  Folder folder;
  const char* lang;   // LANG; the other locale variables are unset
  bool pinGerman;     // HKCU\Software\ZYVO "UILANGID" = 0x0407
  // Passed on as typed, in decimal or hexadecimal: 0x74 is 7 * 16 + 4 = 116.
  const char* id;
  int exitCode;
  const char* output;
};

// The pinned language outranks LANG, as the first case shows with an English locale. Unusable
// files lead to the built-in string with exit code 0, and since the output is compared whole, no
// warning may appear. Placeholders such as %1 and %% are printed unchanged.
const Case kCases[] = {
    {"German through UILANGID", Folder::German, "en_US.UTF-8", true, "116", 0, kGerman116},
    {"German from the locale environment", Folder::German, "de_DE.UTF-8", false, "112", 0, "Übertragung: %1%%\n"},
    {"English UI language: the built-in string", Folder::German, "en_US.UTF-8", false, "116", 0, kEnglish116},
    {"no language folder: the built-in string", Folder::Absent, "en_US.UTF-8", true, "116", 0, kEnglish116},
    {"a string the translation carries", Folder::Partial, "en_US.UTF-8", true, "0x74", 0,
     "Teilweise übersetzt: Zugriff verweigert.\r\n\r\nURL : %1\n"},
    {"a string the translation lacks", Folder::Partial, "en_US.UTF-8", true, "117", 0, "Invalid Token\n"},
    {"a file that is no library", Folder::NotALibrary, "en_US.UTF-8", true, "116", 0, kEnglish116},
    {"tables of a later format", Folder::LaterFormat, "en_US.UTF-8", true, "116", 0, kEnglish116},
    {"a library without tables", Folder::NoTables, "en_US.UTF-8", true, "116", 0, kEnglish116},
    {"a string nobody has", Folder::German, "en_US.UTF-8", true, "999", 1, "mivora resources: no string 999\n"},
};

class ResourcesCommandTest : public ::testing::Test {
 protected:
  // LC_ALL and LC_MESSAGES take precedence over LANG, so a value from the surrounding environment
  // would decide the language. They are removed after being set to empty, so the program finds
  // them unset.
  void UseLang(const std::string& lang) {
    profile_.Set("LANG", lang);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
      profile_.Set(name, "");
      unsetenv(name);
    }
  }

  void LayOut(Folder folder) {
    const std::string dir = profile_.Path("common/Mivora/bin/de");
    const std::string target = dir + "/ResMivoraFileHelper.so";
    // Clears the previous case's library, which would also make copy_file fail because the target
    // exists.
    std::filesystem::remove_all(dir);
    // Returns before the folder is created, so this case has no folder at all, not an empty one.
    if (folder == Folder::Absent) return;
    std::filesystem::create_directories(dir);
    const auto copy = [&](const std::string& from) { std::filesystem::copy_file(from, target); };
    switch (folder) {
      case Folder::German: copy(ZYVO_GERMAN_RESOURCE_LIBRARY); break;
      case Folder::Partial: copy(BuildLibrary("zyvo_test_partial_de_resources.so")); break;
      case Folder::LaterFormat: copy(BuildLibrary("zyvo_test_future_resources.so")); break;
      case Folder::NoTables: copy(BuildLibrary("zyvo_test_no_resources.so")); break;
      case Folder::NotALibrary: std::ofstream(target) << "not a shared library\n"; break;
      // Already handled by the return above; listed so that the switch names every enumerator.
      case Folder::Absent: break;
    }
  }

  static ProgramResult Mivora(const std::vector<std::string>& words) { return RunProgram(BuildProgram("mivora"), words); }

  TempProfile profile_;
};

TEST_F(ResourcesCommandTest, StringsComeFromTheTranslationThatCarriesThem) {
  for (const Case& c : kCases) {
    UseLang(c.lang);
    LayOut(c.folder);
    Mivora({"reg", "delete", "HKCU\\Software\\ZYVO"});  // absent at first: nothing to delete then
    if (c.pinGerman) {
      // ASSERT ends the whole test, as a case without its pinned language would check something
      // else.
      ASSERT_EQ(Mivora({"reg", "set", "HKCU\\Software\\ZYVO", "UILANGID", "REG_DWORD", "0x407"}).exitCode, 0);
    }
    const ProgramResult run = Mivora({"resources", "string", c.id});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output, c.output) << c.name;
  }
}

TEST_F(ResourcesCommandTest, BadUsage) {
  // Covers missing words, an unknown kind, a word that is no number, 65536 as the first value
  // above the 16-bit range, and one word too many. Exit code 2 sets these apart from 1, which
  // means a valid identifier without a string.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"resources"}, {"resources", "string"}, {"resources", "dialog", "103"}, {"resources", "string", "x1"},
           {"resources", "string", "65536"}, {"resources", "string", "1", "2"}})
    EXPECT_EQ(Mivora(words).exitCode, 2) << words.back();
}

}  // namespace
}  // namespace zyvo::testing
