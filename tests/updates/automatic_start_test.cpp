// The automatic start entry in the user's Run key and as the desktop's
// autostart entry, for programs whose paths are long or need quoting: the
// Run value holds the whole path, and the desktop (gio launch, as a session
// starts autostart entries) starts exactly that program with /AutomaticStart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "shell/autostart.h"
#include "temp_profile.h"
#include "updates/automatic_start.h"

namespace mivora::updates {
namespace {

namespace fs = std::filesystem;

std::optional<std::u16string> RunValue() {
  return zyvo::RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kRunKey)).ReadString(kAutomaticStartValue);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the program wrote about how it was started, once it has: its own
// path and its arguments, one a line.
std::string WaitForReport(const std::string& report) {
  for (int i = 0; i < 200 && !fs::exists(report); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return ReadText(report);
}

class AutomaticStartTest : public ::testing::Test {
 protected:
  // A program below folder of the profile that reports how it was started.
  std::string Program(const std::string& folder) {
    const std::string path = profile.Path("programs/" + folder + "/host");
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" << Report() << ".part\"\nmv \"" << Report()
                        << ".part\" \"" << Report() << "\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  std::string Report() const { return profile.Path("tmp/started"); }
  std::string Entry() const { return profile.Path("home/.config/autostart/MivoraUpdater.desktop"); }

  zyvo::testing::TempProfile profile;
};

TEST_F(AutomaticStartTest, TheDesktopStartsTheWholeProgramPathWithTheArgument) {
  const std::string longFolder = std::string(120, 'l') + "/" + std::string(120, 'o') + "/" + std::string(60, 'n');
  const struct {
    const char* name;
    std::string folder;
  } cases[] = {
      {"plain", "bin"},
      {"blanks and quotes", "Mivora \"Corvel\" 'ten'"},
      {"what shells and the entry format expand", "a $HOME `id` b\\c ;&|<>*?~#="},
      {"past 262 characters", longFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = Program(c.folder);
    if (c.folder == longFolder) {
      ASSERT_GT(program.size(), 262u);
    }
    fs::remove(Report());

    ASSERT_TRUE(RegisterAutomaticStart(zyvo::Utf8ToUtf16(program)));
    EXPECT_EQ(RunValue(), zyvo::Utf8ToUtf16("\"" + program + "\" /AutomaticStart"));
    ASSERT_EQ(zyvo::shell::AutostartEntryPath(kAutomaticStartEntry), Entry());
    const zyvo::testing::ProgramResult launch = zyvo::testing::RunProgram("gio", {"launch", Entry()});
    ASSERT_EQ(launch.exitCode, 0) << launch.output << ReadText(Entry());
    EXPECT_EQ(WaitForReport(Report()), program + "\n/AutomaticStart\n") << ReadText(Entry());

    ASSERT_TRUE(UnregisterAutomaticStart());
    EXPECT_EQ(RunValue(), std::nullopt);
    EXPECT_FALSE(fs::exists(Entry()));
  }
}

TEST_F(AutomaticStartTest, RemovingWhatIsNotThereSucceedsAndAnotherValueStays) {
  zyvo::RegKey run = zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kRunKey));
  ASSERT_EQ(run.WriteString(u"Other", u"other-program"), ERROR_SUCCESS);
  EXPECT_TRUE(UnregisterAutomaticStart());
  EXPECT_EQ(run.ReadString(u"Other"), u"other-program");
}

TEST_F(AutomaticStartTest, APathWithALineBreakGetsNoDesktopEntry) {
  const std::string program = profile.Path("two\nlines/host");
  EXPECT_FALSE(RegisterAutomaticStart(zyvo::Utf8ToUtf16(program)));
  EXPECT_FALSE(fs::exists(Entry())) << "a line break would start a new key of the entry";
  EXPECT_EQ(RunValue(), zyvo::Utf8ToUtf16("\"" + program + "\" /AutomaticStart")) << "the registry holds it whole";
}

TEST_F(AutomaticStartTest, ThisProgramIsTheProcesssExecutable) {
  EXPECT_EQ(zyvo::Utf16ToUtf8(ThisProgram()), fs::canonical("/proc/self/exe").string());
}

}  // namespace
}  // namespace mivora::updates
