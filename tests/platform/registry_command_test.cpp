// mivora reg, run as separate processes against a throw-away profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/reg_key.h"
#include "run_program.h"
#include "temp_profile.h"

namespace {

using zyvo::testing::ProgramResult;

// Runs one mivora reg command to its end in a process of its own and returns its exit code and
// output. The words are passed as separate arguments, so an empty string remains an argument of
// its own.
ProgramResult Reg(const std::vector<std::string>& words) {
  std::vector<std::string> all = {"reg"};
  all.insert(all.end(), words.begin(), words.end());
  return zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), all);
}

class RegCommand : public ::testing::Test {
 protected:
  // The commands started by a test work in this profile as well, so they see each other's writes
  // and those the test makes directly through RegKey.
  zyvo::testing::TempProfile profile_;
};

TEST_F(RegCommand, SetThenQueryFromSeparateProcesses) {
  const ProgramResult set = Reg({"set", "HKCU\\Software\\Test", "Name", "REG_DWORD", "0x2a"});
  EXPECT_EQ(set.exitCode, 0) << set.output;
  // A successful set prints nothing.
  EXPECT_EQ(set.output, "");
  const ProgramResult query = Reg({"query", "HKCU\\Software\\Test", "Name"});
  EXPECT_EQ(query.exitCode, 0);
  // Numbers are shown in hexadecimal at full width, eight digits for a REG_DWORD, so 0x2a becomes
  // 0x0000002a.
  EXPECT_EQ(query.output, "Name  REG_DWORD  0x0000002a\n");
}

TEST_F(RegCommand, EachTypeIsWrittenAndShown) {
  struct Case {
    const char* name;
    const char* type;
    const char* data;
    const char* shown;
  };
  // Output can differ from input: decimal 4294967295, the largest REG_DWORD, is shown as
  // 0xffffffff, a REG_QWORD is padded to 16 digits, and binary data comes out in upper case. $HOME
  // is stored and shown unexpanded, and an empty string leaves the two separating spaces at the
  // end of its line.
  const Case cases[] = {
      {"Text", "REG_SZ", "héllo wörld", "Text  REG_SZ  héllo wörld"},
      {"Empty", "REG_SZ", "", "Empty  REG_SZ  "},
      {"Path", "REG_EXPAND_SZ", "$HOME/bin", "Path  REG_EXPAND_SZ  $HOME/bin"},
      {"Decimal", "REG_DWORD", "4294967295", "Decimal  REG_DWORD  0xffffffff"},
      {"Wide", "REG_QWORD", "0x123456789A", "Wide  REG_QWORD  0x000000123456789a"},
      {"Bytes", "REG_BINARY", "00ff10Ab", "Bytes  REG_BINARY  00FF10AB"},
      {"(Default)", "REG_SZ", "unnamed", "(Default)  REG_SZ  unnamed"},
  };
  for (const Case& c : cases) {
    const ProgramResult set = Reg({"set", "HKLM\\Software\\Types", c.name, c.type, c.data});
    ASSERT_EQ(set.exitCode, 0) << c.name << ": " << set.output;
    // The lower-case spelling checks that both the root's short name and the path are matched
    // without case.
    const ProgramResult query = Reg({"query", "hklm\\software\\types", c.name});
    EXPECT_EQ(query.exitCode, 0) << c.name;
    EXPECT_EQ(query.output, std::string(c.shown) + "\n");
  }
  // The whole key: the default value first, then by folded name.
  const ProgramResult all = Reg({"query", "HKEY_LOCAL_MACHINE\\Software\\Types"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.output,
            "(Default)  REG_SZ  unnamed\n"
            "Bytes  REG_BINARY  00FF10AB\n"
            "Decimal  REG_DWORD  0xffffffff\n"
            "Empty  REG_SZ  \n"
            "Path  REG_EXPAND_SZ  $HOME/bin\n"
            "Text  REG_SZ  héllo wörld\n"
            "Wide  REG_QWORD  0x000000123456789a\n");
  // An empty NAME is the unnamed value too.
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\Types", ""}).output, "(Default)  REG_SZ  unnamed\n");
}

TEST_F(RegCommand, KeysAndDeletes) {
  // Setting a value creates the missing keys on the way, so Alpha exists through Deep. The listing
  // below shows direct children only, sorted, although beta was made first.
  for (const char* key : {"HKCU\\Software\\App\\beta", "HKCU\\Software\\App\\Alpha\\Deep"})
    ASSERT_EQ(Reg({"set", key, "v", "REG_DWORD", "1"}).exitCode, 0);
  ASSERT_EQ(Reg({"set", "HKCU\\Software\\App", "Kept", "REG_SZ", "yes"}).exitCode, 0);
  ASSERT_EQ(Reg({"set", "HKCU\\Software\\App", "Gone", "REG_SZ", "no"}).exitCode, 0);
  EXPECT_EQ(Reg({"keys", "HKCU\\Software\\App"}).output, "Alpha\nbeta\n");

  // With a name, delete removes that value. Without one it removes the key and everything below
  // it, here Alpha together with Deep.
  EXPECT_EQ(Reg({"delete", "HKCU\\Software\\App", "gone"}).exitCode, 0);
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\App"}).output, "Kept  REG_SZ  yes\n");
  EXPECT_EQ(Reg({"delete", "HKCU\\Software\\App\\Alpha"}).exitCode, 0);
  EXPECT_EQ(Reg({"keys", "HKCU\\Software\\App"}).output, "beta\n");

  const ProgramResult again = Reg({"delete", "HKCU\\Software\\App\\Alpha"});
  EXPECT_EQ(again.exitCode, 1);
  // The code is the Win32 error wrapped as an HRESULT: 0x80070000 plus 2 for ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(again.output, "mivora: deleting key HKCU\\Software\\App\\Alpha failed: 0x80070002 (ERROR_FILE_NOT_FOUND)\n");
}

TEST_F(RegCommand, ClassesRootWritesGoToTheMachine) {
  ASSERT_EQ(Reg({"set", "HKCR\\.zyvo", "", "REG_SZ", "Zyvo.File"}).exitCode, 0);
  // The test's own process reads what the command wrote, so the value has reached the shared hive
  // and does not live only in the process that set it.
  EXPECT_EQ(zyvo::RegKey::Open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.zyvo").ReadString(u""), u"Zyvo.File");
  EXPECT_FALSE(zyvo::RegKey::Open(HKEY_CURRENT_USER, u"Software\\Classes\\.zyvo"));
  ASSERT_EQ(zyvo::RegKey::Create(HKEY_CURRENT_USER, u"Software\\Classes\\.zyvo").WriteString(u"", u"Mine"),
            ERROR_SUCCESS);
  // The user's entry, made directly by the test, now hides the machine's Zyvo.File in the merged
  // view.
  EXPECT_EQ(Reg({"query", "HKCR\\.ZYVO", "(Default)"}).output, "(Default)  REG_SZ  Mine\n");
}

TEST_F(RegCommand, MissingKeysAndValuesFail) {
  ASSERT_EQ(Reg({"set", "HKCU\\Software\\Here", "Value", "REG_DWORD", "1"}).exitCode, 0);
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // Each message names the step that failed, so a missing key (opening) can be told from a missing
  // value in a key that exists (reading or deleting).
  const Case cases[] = {
      {{"query", "HKCU\\Software\\Nope"},
       "mivora: opening key HKCU\\Software\\Nope failed: 0x80070002 (ERROR_FILE_NOT_FOUND)\n"},
      {{"query", "HKCU\\Software\\Here", "Other"},
       "mivora: reading value Other of HKCU\\Software\\Here failed: 0x80070002 (ERROR_FILE_NOT_FOUND)\n"},
      {{"keys", "HKLM\\Software\\Nope"},
       "mivora: opening key HKLM\\Software\\Nope failed: 0x80070002 (ERROR_FILE_NOT_FOUND)\n"},
      {{"delete", "HKCU\\Software\\Here", "Other"},
       "mivora: deleting value Other of HKCU\\Software\\Here failed: 0x80070002 (ERROR_FILE_NOT_FOUND)\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Reg(c.words);
    EXPECT_EQ(result.exitCode, 1) << c.words[1];
    EXPECT_EQ(result.output, c.message);
  }
}

TEST_F(RegCommand, NamesThatAreNotUtf8AreRefused) {
  // One valid value, so the checks at the end can show that it alone remains.
  ASSERT_EQ(Reg({"set", "HKCU\\Software\\F", "Kept", "REG_SZ", "yes"}).exitCode, 0);
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // Two such names would both become U+FFFD and so one value. The refusal is
  // ERROR_INVALID_PARAMETER, whose status is E_INVALIDARG.
  const Case cases[] = {
      {{"set", "HKCU\\Software\\F", "\xFF", "REG_SZ", "first"},
       "mivora: writing value \xFF of HKCU\\Software\\F failed: 0x80070057 (E_INVALIDARG)\n"},
      {{"set", "HKCU\\Software\\F", "\xFE", "REG_SZ", "second"},
       "mivora: writing value \xFE of HKCU\\Software\\F failed: 0x80070057 (E_INVALIDARG)\n"},
      {{"set", "HKCU\\Software\\F\\\xC0\x80", "v", "REG_DWORD", "1"},
       "mivora: creating key HKCU\\Software\\F\\\xC0\x80 failed: 0x80070057 (E_INVALIDARG)\n"},
      {{"query", "HKCU\\Software\\F", "\xFF"},
       "mivora: reading value \xFF of HKCU\\Software\\F failed: 0x80070057 (E_INVALIDARG)\n"},
      {{"query", "HKCU\\Software\\\xED\xA0\x80"},
       "mivora: opening key HKCU\\Software\\\xED\xA0\x80 failed: 0x80070057 (E_INVALIDARG)\n"},
      {{"keys", "HKCU\\Software\\F\\\xFF"},
       "mivora: opening key HKCU\\Software\\F\\\xFF failed: 0x80070057 (E_INVALIDARG)\n"},
      {{"delete", "HKCU\\Software\\F", "K\xE9pt"},
       "mivora: deleting value K\xE9pt of HKCU\\Software\\F failed: 0x80070057 (E_INVALIDARG)\n"},
      {{"delete", "HKCU\\Software\\\xC6"},
       "mivora: deleting key HKCU\\Software\\\xC6 failed: 0x80070057 (E_INVALIDARG)\n"},
  };
  // The cases cover the ways bytes fail as UTF-8: FF and FE never occur in it, C0 80 is an
  // overlong null, ED A0 80 encodes a surrogate, and E9 and C6 start sequences that are not
  // completed.
  for (const Case& c : cases) {
    const ProgramResult result = Reg(c.words);
    EXPECT_EQ(result.exitCode, 1) << c.message;
    // The message repeats the name byte for byte as it was given, not with replacement characters.
    EXPECT_EQ(result.output, c.message);
  }
  // No refused command left a trace: there is no extra value in F, no subkey below it and no new
  // key beside it.
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\F"}).output, "Kept  REG_SZ  yes\n");
  EXPECT_EQ(Reg({"keys", "HKCU\\Software\\F"}).output, "");
  EXPECT_EQ(Reg({"keys", "HKCU\\Software"}).output, "F\n");
}

TEST_F(RegCommand, BadUsageExitsTwoWithTheUsage) {
  // Number cases sit at the edges: 4294967296 is one more than a REG_DWORD holds, "0x" has no
  // digits, and "abc" has an odd number of them and so no whole bytes. A bare root cannot be
  // deleted, and surplus words are refused rather than ignored.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", "HKCU\\Software"},
      {"query"},
      {"query", "HKXX\\Software"},
      {"query", "Software\\Test"},
      {"query", "HKCU\\Software", "a", "b"},
      {"set", "HKCU\\Software\\T", "Name", "REG_DWORD"},
      {"set", "HKCU\\Software\\T", "Name", "REG_MULTI_SZ", "x"},
      {"set", "HKCU\\Software\\T", "Name", "REG_DWORD", "4294967296"},
      {"set", "HKCU\\Software\\T", "Name", "REG_DWORD", "0x1g"},
      {"set", "HKCU\\Software\\T", "Name", "REG_DWORD", "-1"},
      {"set", "HKCU\\Software\\T", "Name", "REG_QWORD", "0x"},
      {"set", "HKCU\\Software\\T", "Name", "REG_BINARY", "abc"},
      {"set", "HKCU\\Software\\T", "Name", "REG_BINARY", "zz"},
      {"delete", "HKCU"},
      {"keys", "HKCU\\Software", "extra"},
      {"query", "--unknown", "HKCU\\Software"},
  };
  for (const auto& words : cases) {
    const ProgramResult result = Reg(words);
    std::string shown;
    for (const std::string& w : words) shown += " " + w;
    // Exit code 2 stands for a command that was not understood, 1 for one that was understood but
    // failed.
    EXPECT_EQ(result.exitCode, 2) << shown << "\n" << result.output;
    EXPECT_NE(result.output.find("usage: mivora reg query KEY"), std::string::npos) << shown;
  }
  // The arguments are checked before anything is created: the set commands above all name this
  // key, and it does not exist.
  EXPECT_FALSE(zyvo::RegKey::Open(HKEY_CURRENT_USER, u"Software\\T"));
}

}  // namespace
