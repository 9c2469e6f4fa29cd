// mivora updates as a user runs it: separate processes against
// mivora-portal's sample update site, with products registered by mivora
// products add, the library registered in the throw-away profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "portal_program.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "updates/exclusion_list.h"

namespace mivora::updates::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;

class UpdatesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    profile.Set("ZYVO_UI", "headless");
    ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);
    ready_ = program.WaitForReadyFile(profile.Path("portal.ready"));
    ASSERT_FALSE(ready_.empty()) << "mivora-portal did not start";
    profile.Set("SSL_CERT_FILE", ready_["ca"]);
    UseServiceList(ready_["urilist"]);
    for (const char* code : {"1", "3"})
      ASSERT_EQ(Mivora({"products", "add", code, "10.0", profile.Path(std::string("products/") + code)}).exitCode, 0);
  }

  static ProgramResult Mivora(const std::vector<std::string>& words) { return RunProgram(BuildProgram("mivora"), words); }
  static void UseServiceList(const std::string& file) {
    zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn")
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(file));
  }
  std::string Http() { return ready_["http"]; }

  zyvo::testing::TempProfile profile;
  zyvo::testing::PortalProgram program{{"--root", profile.Path("portal"), "--ready-file", profile.Path("portal.ready")}};
  std::map<std::string, std::string> ready_;
};

TEST_F(UpdatesCommand, ListPrintsTheApplicablePacketsOfTheRegisteredProducts) {
  const ProgramResult list = Mivora({"updates", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.output;
  const std::string corvel = Http() + "/update/Corvel/10.0/";
  EXPECT_EQ(list.output,
            "key1\tMivora Corvel 10.0\tCorvel 10.0 Service Pack 1\t1\t196608\t" + corvel + "setup-10.0_1_0.bin\n"
            "key2\tMivora Corvel 10.1\tCorvel 10.1\t2\t524288\t" + Http() + "/update/Corvel/10.1/setup-10.1_0_0.bin\n"
            "key3\tLectum 10.0\tLectum 10.0 Patch 2\t0\t65536\t" + Http() + "/update/Lectum/10.0/setup-10.0_0_2.bin\n");

  // With service pack 1 installed, its patch is offered instead.
  ASSERT_TRUE(zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, u"Software\\ZYVO\\Corvel10.0\\Updates\\10.0_1_0"));
  const ProgramResult corvelOnly = Mivora({"updates", "list", "--product", "1", "--version", "10.0", "--type", "1"});
  EXPECT_EQ(corvelOnly.exitCode, 0) << corvelOnly.output;
  EXPECT_EQ(corvelOnly.output, "1\tMivora Corvel 10.0\tCorvel 10.0 SP1 Patch 4\t0\t32768\t" + corvel +
                                   "patches/setup-10.0_1_4.bin\n");
}

TEST_F(UpdatesCommand, CheckReportsNoUpdatesForAnExcludedProduct) {
  EXPECT_EQ(Mivora({"updates", "check", "--product", "3"}).output, "updates available\n");
  ASSERT_EQ(zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kExcludeListKey)).WriteDword(u"Lectum10.0", 0),
            ERROR_SUCCESS);
  const ProgramResult excluded = Mivora({"updates", "check", "--product", "3"});
  EXPECT_EQ(excluded.exitCode, 0) << excluded.output;
  EXPECT_EQ(excluded.output, "no updates\n");
  EXPECT_EQ(Mivora({"updates", "check"}).output, "updates available\n");  // Corvel still has some
  EXPECT_EQ(Mivora({"updates", "check", "--product", "1", "--version", "9.3"}).output, "no updates\n");
  EXPECT_EQ(Mivora({"updates", "list", "--product", "3"}).output, "");
}

TEST_F(UpdatesCommand, AnUnreachableUpdateSiteIsAccessDenied) {
  // The emulator's list with the update address on a port nobody listens on.
  std::ifstream in(ready_["urilist"]);
  std::string list(std::istreambuf_iterator<char>(in), {});
  const std::string update = Http() + "/update/";
  const std::size_t at = list.find(update);
  ASSERT_NE(at, std::string::npos) << list;
  list.replace(at, update.size(), "http://127.0.0.1:9/update/");
  const std::string file = profile.Path("unreachable-uris.xml");
  std::ofstream(file) << list;
  UseServiceList(file);
  for (const char* action : {"check", "list"}) {
    const ProgramResult result = Mivora({"updates", action});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("E_ACCESSDENIED"), std::string::npos) << result.output;
  }
  const ProgramResult product = Mivora({"updates", "check", "--product", "1"});
  EXPECT_EQ(product.exitCode, 1);
  EXPECT_NE(product.output.find("E_ACCESSDENIED"), std::string::npos) << product.output;
}

TEST_F(UpdatesCommand, BadUsage) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"updates"}, {"updates", "install"}, {"updates", "check", "--product", "x"},
        {"updates", "list", "--type", "1"}, {"updates", "check", "--product", "1", "--type", "4"}})
    EXPECT_EQ(Mivora(words).exitCode, 2);
}

}  // namespace
}  // namespace mivora::updates::testing
