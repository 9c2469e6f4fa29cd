// The back end a fresh process chooses from its environment, seen through a
// program that shows a dialog and a box: without a display and without
// ZYVO_UI nothing waits; ZYVO_UI=scripted takes its script from
// ZYVO_UI_SCRIPT and appends its record to ZYVO_UI_RECORD.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_profile.h"

namespace zyvo::testing {
namespace {

// Runs the probe with no display and the given variables set; a probe that
// waits for a user is stopped after a minute (exit code 124).
ProgramResult RunProbe(const std::vector<std::string>& variables) {
  // env takes its -u options first, then NAME=value pairs, then the command, so the three parts
  // must be added in this order. Unsetting the variables first keeps the developer's own desktop
  // or settings from deciding the outcome.
  std::vector<std::string> words{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "-u", "ZYVO_UI",
                                 "-u", "ZYVO_UI_SCRIPT", "-u", "ZYVO_UI_RECORD"};
  words.insert(words.end(), variables.begin(), variables.end());
  words.insert(words.end(), {"timeout", "60", BuildProgram("zyvo_ui_probe"),
                             BuildLibrary("zyvo_test_ui_resources.so")});
  return RunProgram("env", words);
}

// A file that cannot be opened yields an empty string, so a missing record shows up as a wrong
// number of lines.
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// getline drops each newline and adds no empty entry after the last one: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(BackendChoice, WithoutDisplayAndWithoutChoiceNothingWaits) {
  TempProfile profile;
  const ProgramResult run = RunProbe({});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // 2 is IDCANCEL and 7 is IDNO, so the dialog ends cancelled with no name and the box is answered
  // No.
  EXPECT_NE(run.output.find("backend headless\ndialog 2\nname \nbox 7\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[no display] dialog \"Test Sign In\" cancelled\n"), std::string::npos);
  EXPECT_NE(run.output.find("[Probe] Proceed with the probe?\n"), std::string::npos);
}

TEST(BackendChoice, QtOrAnUnknownNameWithoutADisplayFallsBackToHeadlessAndSaysSo) {
  TempProfile profile;
  struct Case {
    const char* variable;
    const char* message;
  };
  // The third row asks for headless by name. Nothing needs explaining then, so its message is just
  // the usual first line.
  const Case cases[] = {
      {"ZYVO_UI=qt", "ZYVO_UI=qt: there is no display: no dialogs are shown\n"},
      {"ZYVO_UI=fancy", "ZYVO_UI=fancy is not qt, headless or scripted: no dialogs are shown\n"},
      {"ZYVO_UI=headless", "backend headless\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult run = RunProbe({c.variable});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("backend headless\ndialog 2\n"), std::string::npos) << run.output;
  }
}

TEST(BackendChoice, ScriptedReadsItsScriptFileAndAppendsJsonLinesToItsRecordFile) {
  TempProfile profile;
  const std::string script = profile.Path("probe.script");
  const std::string record = profile.Path("probe.record");
  std::ofstream(script) << "dialog 300\n  type 220 \"Zoë\"\n  type 221 s3cret\n  enter\nend\nanswer IDYES \"probe\"\n";
  const ProgramResult run =
      RunProbe({"ZYVO_UI=scripted", "ZYVO_UI_SCRIPT=" + script, "ZYVO_UI_RECORD=" + record});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The whole output is compared, so an additional warning would fail the test. 1 is IDOK and 6 is
  // IDYES.
  EXPECT_EQ(run.output, "backend scripted\ndialog 1\nname Zoë\nbox 6\n");

  const std::vector<std::string> lines = Lines(Contents(record));
  // One line for the dialog and one for the box. This has to be fatal because both are indexed
  // below.
  ASSERT_EQ(lines.size(), 2u) << Contents(record);
  for (const char* part : {"{\"dialog\":300,\"caption\":\"Test Sign In\",\"modal\":true,\"shown\":true",
                           "\"result\":1", "\"scriptLine\":1",
                           "{\"id\":220,\"kind\":\"edit\",\"text\":\"Zoë\",\"enabled\":true,\"visible\":true}",
                           "{\"id\":215,\"kind\":\"check-box\",\"text\":\"Remember my name\"",
                           // the password box and the typing into it, masked
                           "{\"id\":221,\"kind\":\"edit\",\"text\":\"******\",\"enabled\":true",
                           "{\"line\":3,\"action\":\"type 221 \\\"******\\\"\",\"outcome\":\"delivered\"}",
                           "{\"line\":4,\"action\":\"enter\",\"outcome\":\"delivered\"}"})
    EXPECT_NE(lines[0].find(part), std::string::npos) << part << "\n" << lines[0];
  // The mask alone does not prove that the password is absent elsewhere in the line, so the plain
  // text is searched for as well.
  EXPECT_EQ(lines[0].find("s3cret"), std::string::npos) << lines[0];
  // The flags 260 are MB_YESNO (4) plus MB_DEFBUTTON2 (256).
  EXPECT_EQ(lines[1],
            "{\"messageBox\":\"Probe\",\"text\":\"Proceed with the probe?\",\"flags\":260,\"owner\":0,"
            "\"answer\":\"IDYES\",\"scriptLine\":6}");
  struct stat st{};
  ASSERT_EQ(stat(record.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds; 0600 lets the owner read and write
  // and gives nobody else access.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "only its owner reads the record";
}

TEST(BackendChoice, AScriptWithProblemsSaysWhereAndStillNeverWaits) {
  TempProfile profile;
  const std::string script = profile.Path("broken.script");
  const std::string record = profile.Path("broken.record");
  std::ofstream(script) << "dialog 300\n  wave\nend\n";
  const ProgramResult run =
      RunProbe({"ZYVO_UI=scripted", "ZYVO_UI_SCRIPT=" + script, "ZYVO_UI_RECORD=" + record});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(script + ":2: unknown command \"wave\"\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("dialog 2\n"), std::string::npos) << run.output;
  const std::vector<std::string> lines = Lines(Contents(record));
  // The problem comes first, followed by the dialog and the box, which are still shown and
  // recorded.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "{\"problem\":\"unknown command \\\"wave\\\"\",\"line\":2}");
  EXPECT_NE(lines[1].find("\"unanswered\":\"script ran out\""), std::string::npos) << lines[1];

  // A script that does not exist must not leave the probe waiting either: the dialog is cancelled
  // and the program exits normally.
  const ProgramResult missing = RunProbe({"ZYVO_UI=scripted", "ZYVO_UI_SCRIPT=" + profile.Path("none")});
  EXPECT_EQ(missing.exitCode, 0) << missing.output;
  EXPECT_NE(missing.output.find("dialog 2\n"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace zyvo::testing
