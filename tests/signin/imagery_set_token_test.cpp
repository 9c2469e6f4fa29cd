// mivora imagery set-token as an administrator runs it, each command a
// process of its own in a throw-away profile, against mivora-portal programs
// started with an imagery token of their own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imagery_token.h"
#include "net/web_context.h"
#include "portal_program.h"
#include "signin_fixture.h"
#include "zyvo/platform_components.h"

namespace mivora::signin::testing {
namespace {

namespace fs = std::filesystem;
using zyvo::testing::BuildProgram;
using zyvo::testing::PortalProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;

// The blank, the bar, the plus, the slash and the two UTF-8 bytes of the last letter each change
// if a step on the way escapes or converts the token wrongly. An unescaped plus in a query, for
// instance, is read back as a blank, and the portal would then see another token.
constexpr char kToken[] = "admin|token+for/the machine \xC3\xBC";

class ImagerySetTokenTest : public SignInFixture {
 protected:
  void SetUp() override {
    SignInFixture::SetUp();
    // The emulator stands for a server elsewhere: its files are not the profile's.
    std::string pattern = (fs::path(profile.root()).parent_path() / "imagery-portal-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X of its argument, so it needs the string's own
    // buffer; afterwards pattern holds the name of the folder that was made.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    portalFolder_ = pattern;
  }
  // The folder lies beside the profile root, not in it, so it has to be removed here along with
  // the portals' roots, their ready files and the token file.
  void TearDown() override { fs::remove_all(portalFolder_); }

  static ProgramResult Mivora(const std::vector<std::string>& words, const std::string& input = "") {
    return RunProgram(BuildProgram("mivora"), words, input);
  }

  // A mivora-portal with the given options, which the profile's service
  // address list and certificate authority then point at.
  std::unique_ptr<PortalProgram> StartPortal(std::vector<std::string> words, const std::string& name) {
    // The name keeps the rounds apart: "portal0" gets the root portal0 and the ready file
    // portal0.ready, so a later round cannot take an earlier portal's ready file for its own.
    const fs::path ready = portalFolder_ / (name + ".ready");
    for (const std::string& w : {std::string("--root"), (portalFolder_ / name).string(), std::string("--ready-file"),
                                 ready.string()})
      words.push_back(w);
    auto program = std::make_unique<PortalProgram>(words);
    std::map<std::string, std::string> lines = program->WaitForReadyFile(ready);
    // A missing key reads as an empty string here, which is how a portal that did not start shows.
    // This is an EXPECT because the fatal ASSERT macros need a function that returns void.
    EXPECT_FALSE(lines["urilist"].empty()) << "mivora-portal did not start";
    // Both values come from the ready file, so the profile can be pointed at the portal only after
    // it has started. Run mivora after this function returns, while the returned program is still
    // held.
    profile.Set("SSL_CERT_FILE", lines["ca"]);
    Key().WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(lines["urilist"]));
    return program;
  }

  fs::path TokenFile(const std::string& token) const {
    const fs::path file = portalFolder_ / "token.txt";
    // The line end is not part of the token, and the file case below expects a match all the same.
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(file) << token << "\n";
    return file;
  }

  static bool MachineHasTokenSetting() {
    std::string token;
    // Just the one code counts as "no setting". Any other result, another read failure included,
    // counts as a setting, so EXPECT_FALSE on this function cannot pass because reading went
    // wrong.
    return zyvo::components::ReadImageryToken(zyvo::Utf16ToUtf8(net::kDefaultCredentialKey), &token) !=
           CREDPROT_E_NO_IMAGERY_TOKEN;
  }

  fs::path portalFolder_;
};

TEST_F(ImagerySetTokenTest, StoredTokenReachesThePortalThatKnowsIt) {
  // The newline ends the input line and is not stored with the token; the output checked below
  // shows the token without it.
  const ProgramResult set = Mivora({"imagery", "set-token"}, std::string(kToken) + "\n");
  ASSERT_EQ(set.exitCode, 0) << set.output;
  EXPECT_EQ(set.output.find(kToken), std::string::npos) << "never echoed";
  EXPECT_FALSE(ProfileFilesHold(zyvo::Utf8ToUtf16(kToken)));

  struct Case {
    const char* what;
    std::vector<std::string> portalWords;
    int exitCode;
  };
  const Case cases[] = {
      {"the same token given", {"--imagery-token", kToken}, 0},
      {"the same token in a file", {"--imagery-token-file", TokenFile(kToken).string()}, 0},
      {"another token", {"--imagery-token", "someone-else's-token"}, 1},
      {"the emulator's default token", {}, 1},
  };
  int round = 0;
  for (const Case& c : cases) {
    // Each round starts a new portal with its own idea of the right token, while the stored token
    // stays the same. The pointer keeps the portal for the whole round, as mivora has to reach it.
    const auto portal = StartPortal(c.portalWords, "portal" + std::to_string(round++));
    const ProgramResult got = Mivora({"imagery", "Road", "--show"});
    EXPECT_EQ(got.exitCode, c.exitCode) << c.what << "\n" << got.output;
    if (c.exitCode == 0) {
      EXPECT_NE(got.output.find(std::string("token    ") + kToken + "\n"), std::string::npos) << got.output;
      EXPECT_NE(got.output.find("/imagery/tiles/Road/"), std::string::npos) << got.output;
    } else {
      // A portal that expects another token makes the metadata request fail. The stored setting is
      // still readable, so the message is this one and not the one about a missing setting.
      EXPECT_NE(got.output.find("getting the imagery metadata failed"), std::string::npos) << got.output;
    }
  }
  EXPECT_FALSE(ProfileFilesHold(zyvo::Utf8ToUtf16(kToken))) << "nor after it was used";
}

TEST_F(ImagerySetTokenTest, TokenComesOnlyFromStandardInput) {
  const ProgramResult onCommandLine = Mivora({"imagery", "set-token", kToken});
  EXPECT_EQ(onCommandLine.exitCode, 2) << onCommandLine.output;
  // A lone newline is an empty line, so nothing is left as a token once the line end is taken off.
  // It ends with 2, like the token given as an argument.
  const ProgramResult empty = Mivora({"imagery", "set-token"}, "\n");
  EXPECT_EQ(empty.exitCode, 2) << empty.output;
  EXPECT_NE(empty.output.find("no imagery token on standard input"), std::string::npos) << empty.output;
  EXPECT_FALSE(MachineHasTokenSetting());
}

// Without write access to the machine root: as another user when the test
// runs as root (who may write everything), else with the root made read-only.
TEST_F(ImagerySetTokenTest, WithoutWriteAccessToTheMachineRootItSaysSo) {
  const fs::path machine = fs::path(profile.root()) / "machine";
  ProgramResult run;
  if (geteuid() == 0) {
    // The other user may look into the profile, but write nothing of it.
    fs::permissions(profile.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    // Changing the user alone would leave root's groups in place, and with them possible write
    // access through group permissions. The "--" ends setpriv's own options, so the words after it
    // go to mivora.
    run = RunProgram("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", BuildProgram("mivora"),
                                 "imagery", "set-token"},
                     std::string(kToken) + "\n");
  } else {
    // With read and execute but no write permission the folder can still be listed and entered,
    // while no file can be created in it.
    fs::permissions(machine, fs::perms::owner_read | fs::perms::owner_exec);
    run = Mivora({"imagery", "set-token"}, std::string(kToken) + "\n");
    // The permissions come back before the checks, so a failed check cannot leave the folder
    // read-only for the cleanup.
    fs::permissions(machine, fs::perms::owner_all);
  }
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("mivora: setting the imagery token needs write access to the machine root " +
                            machine.string() + " (run it as an administrator)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(kToken), std::string::npos);
  EXPECT_FALSE(MachineHasTokenSetting());
}

}  // namespace
}  // namespace mivora::signin::testing
