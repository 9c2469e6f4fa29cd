// The proxy test as hosts and users reach it: the token service's
// GetProxyCredentials, and mivora proxytest and mivora download as separate
// processes with the dialog answered by a script file.
#include <gtest/gtest.h>

#include <fstream>

#include "MivoraFileHelperAdmin.h"
#include "proxy_fixture.h"
#include "squid_process.h"

namespace mivora::net::testing {
namespace {

using zyvo::testing::ProxyUsers;
using zyvo::testing::SquidProcess;

// Tests that never call StartSquid leave squid null and run without a password-checking proxy.
class ProxyTestFixture : public ProxyFixture {
 protected:
  // GTEST_SKIP and ASSERT_TRUE return from this helper only, not from the test that called it.
  // Each caller therefore checks IsSkipped() || HasFatalFailure() right after the call and returns
  // itself; without that the test would go on with no proxy set.
  void StartSquid(const ProxyUsers& users) {
    // The constructor already waits for squid to take connections, so Installed() and Started()
    // are final once it returns.
    squid = std::make_unique<SquidProcess>(users);
    if (!squid->Installed()) GTEST_SKIP() << "squid with its basic authentication helper is not available";
    ASSERT_TRUE(squid->Started()) << "squid did not come up";
    UseProxy(squid->Url());
  }

  struct Credentials {
    // Starts as a value no test expects, so a failed creation, which skips the call below, cannot
    // pass for a result of GetProxyCredentials.
    HRESULT hr = E_UNEXPECTED;
    zyvo::Bstr user, password;
  };
  static Credentials GetProxyCredentials() {
    zyvo::ComPtr<INuboSignOnAdmin> admin;
    Credentials c;
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot stand
    // in a function that returns one; hence the check of admin on the next line.
    EXPECT_EQ(zyvo::CreateInstance(CLSID_NuboSignOn, &admin), S_OK);
    if (admin) c.hr = admin->GetProxyCredentials(c.user.Out(), c.password.Out());
    return c;
  }

  // Runs mivora with the script (empty: none) answering its dialogs; the
  // record lines of its dialogs are in RecordLines().
  zyvo::testing::ProgramResult Mivora(const std::vector<std::string>& words, const std::string& script) {
    const std::filesystem::path root(profile.root());
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(root / "ui-script.txt") << script;
    // Drops the record of the previous run, so that DialogsRecorded() counts the dialogs of the
    // latest run alone.
    std::filesystem::remove(root / "ui-record.jsonl");
    profile.Set("ZYVO_UI", "scripted");
    profile.Set("ZYVO_UI_SCRIPT", (root / "ui-script.txt").string());
    profile.Set("ZYVO_UI_RECORD", (root / "ui-record.jsonl").string());
    return zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), words);
  }
  // Counts the record lines that carry the credentials dialog's id. The comma in the search text
  // ends the number, so that id 12 would not match 123. A run that wrote no record gives 0,
  // because reading a missing file ends at once.
  int DialogsRecorded() const {
    std::ifstream in(std::filesystem::path(profile.root()) / "ui-record.jsonl");
    int count = 0;
    for (std::string line; std::getline(in, line);)
      count += line.find("\"dialog\":" + std::to_string(IDD_PROXY_CREDENTIALS) + ",") != std::string::npos;
    return count;
  }

  std::unique_ptr<SquidProcess> squid;
};

// S_FALSE passes the SUCCEEDED macro, so a caller has to compare with S_OK before it uses the
// strings.
TEST_F(ProxyTestFixture, GetProxyCredentialsWithoutAProxyIsFalse) {
  const Credentials c = GetProxyCredentials();
  EXPECT_EQ(c.hr, S_FALSE);
  EXPECT_EQ(c.user.Get(), nullptr);
}

// The record without a dialog shows that the credentials came from the remembered ones and not
// from a prompt.
TEST_F(ProxyTestFixture, GetProxyCredentialsHandsOutTheRememberedOnes) {
  StartSquid({{kProxyUser, kProxyPassword}});
  if (IsSkipped() || HasFatalFailure()) return;
  Remember(kProxyUser, kProxyPassword);
  const zyvo::ui::ScriptedSession user("");
  const Credentials c = GetProxyCredentials();
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.user.Utf8(), kProxyUser);
  EXPECT_EQ(c.password.Utf8(), kProxyPassword);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 0);
}

// squid knows only another user, so nothing remembered could pass. One dialog is shown and
// cancelled, which gives E_FAIL, unlike the S_FALSE of having no proxy.
TEST_F(ProxyTestFixture, GetProxyCredentialsFailsWhenTheProxyRefuses) {
  StartSquid({{"someone-else", "other"}});
  if (IsSkipped() || HasFatalFailure()) return;
  const zyvo::ui::ScriptedSession user(CancelledDialog());
  const Credentials c = GetProxyCredentials();
  EXPECT_EQ(c.hr, E_FAIL);
  EXPECT_EQ(c.user.Get(), nullptr);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 1);
}

// Each output is null once while the other is valid, so a check of just one of them would be
// noticed.
TEST_F(ProxyTestFixture, GetProxyCredentialsRefusesNullOutputs) {
  zyvo::ComPtr<INuboSignOnAdmin> admin;
  ASSERT_EQ(zyvo::CreateInstance(CLSID_NuboSignOn, &admin), S_OK);
  zyvo::Bstr user;
  EXPECT_EQ(admin->GetProxyCredentials(user.Out(), nullptr), E_POINTER);
  EXPECT_EQ(admin->GetProxyCredentials(nullptr, user.Out()), E_POINTER);
}

// The first process asks and remembers; the second passes without asking.
TEST_F(ProxyTestFixture, MivoraProxyTestAndDownloadAcrossProcesses) {
  StartSquid({{kProxyUser, kProxyPassword}});
  if (IsSkipped() || HasFatalFailure()) return;
  zyvo::testing::ProgramResult run =
      Mivora({"proxytest", FileUrl("https")}, TypedCredentials(kProxyUser, kProxyPassword));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "2 reached after proxy authentication\n");
  EXPECT_EQ(DialogsRecorded(), 1);

  // The empty script holds no typed credentials, so the download can pass squid only with what the
  // first process left in the profile.
  run = Mivora({"download", FileUrl("http"), target.string()}, "");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Downloaded() == fileBody) << "the file differs";
  EXPECT_EQ(DialogsRecorded(), 0);

  run = Mivora({"proxytest"}, "");  // the service list's ping address
  EXPECT_EQ(run.output, "2 reached after proxy authentication\n");
  EXPECT_EQ(DialogsRecorded(), 0);
}

// The printed number is not the exit code: results 1 and 2 exit with 0, results 0 and 3 exit with
// 1, and a wrong number of arguments exits with 2.
TEST_F(ProxyTestFixture, MivoraProxyTestResults) {
  zyvo::testing::ProgramResult run = Mivora({"proxytest", FileUrl("http")}, "");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "1 reached\n");
  run = Mivora({"proxytest"}, "");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "1 reached\n") << "the emulator's ping address";
  run = Mivora({"proxytest", "http://127.0.0.1:1/"}, "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "0 not reached\n");
  EXPECT_EQ(Mivora({"proxytest", "a", "b"}, "").exitCode, 2);

  // Comes last because a skip ends the test here: the direct cases above need no squid, and they
  // must run before UseProxy puts a proxy in their way.
  StartSquid({{"someone-else", "other"}});
  if (IsSkipped() || HasFatalFailure()) return;
  run = Mivora({"proxytest", FileUrl("http")}, CancelledDialog());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "3 proxy authentication failed\n");
  EXPECT_EQ(DialogsRecorded(), 1);
}

}  // namespace
}  // namespace mivora::net::testing
