// mivora signin, token and signout as a user runs them, each a process of its
// own, against the shared emulator; and mivora-portal's --account option.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "token_service_fixture.h"

namespace mivora::signin::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;

// The commands share no memory, so whatever one of them knows of an earlier one has come through
// the profile's files and settings or from the portal.
class SignInCommandTest : public TokenServiceFixture {
 protected:
  // The input is what the command reads from its standard input, such as a password line; it is
  // empty when nothing is to be read.
  static ProgramResult Mivora(const std::vector<std::string>& words, const std::string& input = "") {
    return RunProgram(BuildProgram("mivora"), words, input);
  }
};

TEST_F(SignInCommandTest, SignInThenTheSessionFromTheCacheThenSignOut) {
  const ProgramResult signedIn = Mivora({"signin", "--user", "ann", "--password-stdin"}, kAnnPassword + "\n");
  ASSERT_EQ(signedIn.exitCode, 0) << signedIn.output;
  EXPECT_NE(signedIn.output.find("signed in as ann until "), std::string::npos) << signedIn.output;
  ASSERT_EQ(TokenRequests().size(), 1u);
  // Cleared so that an empty list further down proves that the token command did not ask the
  // portal.
  portal().ClearRequests();

  const ProgramResult token = Mivora({"token", "--show"});
  ASSERT_EQ(token.exitCode, 0) << token.output;
  EXPECT_NE(token.output.find("user     ann\nexpires  "), std::string::npos) << token.output;
  const std::size_t at = token.output.find("token    ");
  ASSERT_NE(at, std::string::npos);
  // The label with its padding is nine characters long, so the token starts at at + 9 and ends
  // before the line break. With the label at 40 and the break at 60, it takes 11 characters from
  // 49 on.
  const std::string tokenText = token.output.substr(at + 9, token.output.find('\n', at) - at - 9);
  EXPECT_TRUE(portal().Requests().empty()) << "the session comes from the cache";
  // The password and the token are searched for as UTF-16 text, and neither may lie readable in
  // the profile's files.
  EXPECT_FALSE(ProfileFilesHold(zyvo::Utf8ToUtf16(kAnnPassword)));
  EXPECT_FALSE(ProfileFilesHold(zyvo::Utf8ToUtf16(tokenText)));

  const ProgramResult signedOut = Mivora({"signout"});
  EXPECT_EQ(signedOut.exitCode, 0) << signedOut.output;
  EXPECT_FALSE(Key().ReadBinary(u"Cache"));
  // Signing out also switches automatic sign-in off; otherwise the next command could sign in
  // again by itself.
  EXPECT_EQ(Key().ReadDword(u"AutoSign"), 0u);
  const ProgramResult none = Mivora({"token"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.output.find("not signed in"), std::string::npos) << none.output;
}

TEST_F(SignInCommandTest, RememberedSignInIsAutomaticUntilSignOut) {
  ASSERT_EQ(Mivora({"signin", "--user", "demo", "--password-stdin", "--remember"}, "demo-password\n").exitCode, 0);
  // A fresh session: the cached one goes, the stored sign-in stays.
  Key().DeleteValue(u"Cache");
  // No user is named, so the sign-in has to come from what --remember stored; the second token
  // request shows that the portal was really asked.
  const ProgramResult automatic = Mivora({"signin"});
  EXPECT_EQ(automatic.exitCode, 0) << automatic.output;
  EXPECT_EQ(TokenRequests().size(), 2u);

  ASSERT_EQ(Mivora({"signout"}).exitCode, 0);
  const ProgramResult needsUser = Mivora({"signin"});
  EXPECT_EQ(needsUser.exitCode, 3) << "no dialog to ask the user with: cancelled\n" << needsUser.output;
  // Still the two requests from before: after signing out, nothing stored is left to try.
  EXPECT_EQ(TokenRequests().size(), 2u);
}

// A master key that the credential protector cannot use: the portal signs the
// user in, but nothing of it can be kept for a later command.
TEST_F(SignInCommandTest, SignInThatCannotBeRememberedSaysSo) {
  const std::string forgotten = "mivora: signed in, but the sign-in could not be remembered for later commands\n";
  const std::string notStored = "mivora: the automatic sign-in could not be stored\n";
  struct Case {
    std::vector<std::string> words;
    bool damagedKey;
    std::string errors;
  };
  // The order matters: the runs with a sound key come first and leave the key file behind, which
  // the damaged cases then overwrite.
  const Case cases[] = {
      {{"signin", "--user", "ann", "--password-stdin"}, false, ""},
      {{"signin", "--user", "ann", "--password-stdin", "--remember"}, false, ""},
      {{"signin", "--user", "ann", "--password-stdin"}, true, forgotten},
      {{"signin", "--user", "ann", "--password-stdin", "--remember"}, true, forgotten + notStored},
  };
  const std::filesystem::path keyFile = profile.Path("home/.local/share/zyvo/credential-protector/master.key");
  for (const Case& c : cases) {
    ASSERT_EQ(Mivora({"signout"}).exitCode, 0);
    if (c.damagedKey) {
      // Writing would create a missing file, so this check makes sure that the key really lives at
      // this path and that its damage can have an effect.
      ASSERT_TRUE(std::filesystem::exists(keyFile));
      std::ofstream(keyFile, std::ios::binary | std::ios::trunc) << "\x3f\x91\x07\xc2\x5e";
    } else {
      std::filesystem::remove(keyFile);  // a new, sound key comes with the first use
    }
    // Run with the error stream kept apart, so that the warnings can be compared exactly and a
    // clean run must print none.
    const auto run = zyvo::testing::RunProgramSeparately(BuildProgram("mivora"), c.words, kAnnPassword + "\n");
    // A sign-in that cannot be kept still exits with 0, because the portal accepted the user; only
    // the warnings and the later token command tell the difference.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find("signed in as ann until "), std::string::npos) << run.output;
    EXPECT_EQ(run.errors, c.errors);
    const ProgramResult token = Mivora({"token"});
    EXPECT_EQ(token.exitCode, c.damagedKey ? 1 : 0) << token.output;
  }
}

// Sign-ins of one user in many signed-out processes at once: each writes its
// session (and automatic sign-in) over the others', and each then checks that
// a later command finds them. One that found them missing in between would
// say so. The moment is short, so a few rounds.
TEST_F(SignInCommandTest, ConcurrentSignInsAreAllRemembered) {
  constexpr int kRounds = 8;
  constexpr int kSignIns = 30;
  const std::vector<std::string> signIns[] = {
      {"signin", "--user", "ann", "--password-stdin"},
      {"signin", "--user", "ann", "--password-stdin", "--remember"},
  };
  for (const std::vector<std::string>& words : signIns) {
    for (int round = 0; round < kRounds; ++round) {
      ASSERT_EQ(Mivora({"signout"}).exitCode, 0);
      // Sized before the threads start, and each thread writes just the element with its own
      // number, so no lock is needed.
      std::vector<std::string> failures(kSignIns);
      std::vector<std::thread> launchers;
      for (int s = 0; s < kSignIns; ++s) {
        // The number is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined within the round.
        launchers.emplace_back([&, s] {
          const auto run = zyvo::testing::RunProgramSeparately(BuildProgram("mivora"), words, kAnnPassword + "\n");
          if (run.exitCode != 0 || !run.errors.empty()) failures[s] = std::to_string(run.exitCode) + " " + run.errors;
        });
      }
      // All threads have to be finished before the failures are read and before the next round
      // signs the user out.
      for (std::thread& launcher : launchers) launcher.join();
      for (const std::string& failure : failures) EXPECT_EQ(failure, "") << words.back() << ", round " << round;
      // Whichever process wrote last, the session left behind must be one that a later command can
      // read.
      EXPECT_EQ(Mivora({"token"}).exitCode, 0) << words.back() << ", round " << round;
    }
  }
}

TEST_F(SignInCommandTest, RefusalsAndBadUsage) {
  struct Case {
    std::vector<std::string> words;
    std::string input;
    int exitCode;
    std::string says;
  };
  // A refusal by the portal exits with 1, wrong usage with 2, and the message names the options
  // that do not fit together.
  const Case cases[] = {
      {{"signin", "--user", "ann", "--password-stdin"}, "wrong|secret\n", 1, "Invalid username or password."},
      {{"signin", "--user", "ann"}, "", 2, "--user and --password-stdin go together"},
      {{"signin", "--password-stdin"}, "x\n", 2, "--user and --password-stdin go together"},
      {{"signin", "--remember"}, "", 2, "--remember needs --user"},
      {{"token", "extra"}, "", 2, "usage: mivora token"},
  };
  for (const Case& c : cases) {
    const ProgramResult run = Mivora(c.words, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("wrong|secret"), std::string::npos) << "never the password";
  }
  // One value has no colon to split at, the other has an empty name before it; both are refused as
  // wrong usage.
  for (const std::string& bad : {std::string("--account=nocolon"), std::string("--account=:pw")}) {
    const ProgramResult run = RunProgram(BuildProgram("mivora-portal"), {bad});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--account needs NAME:PASSWORD"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace mivora::signin::testing
