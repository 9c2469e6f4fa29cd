// The installed tree as a new machine gets it: `cmake --install` of this build
// into a prefix of the test's own, then the installed mivora registering the
// installed library, the installed runtime finding its shared program files
// below the prefix without being told, and the README's host example built
// against the installed headers through pkg-config.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MivoraFileHelper.h"
#include "folders/throwaway_profile.h"
#include "portal_program.h"
#include "run_program.h"
#include "runtime/utf.h"

namespace zyvo::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Braced(REFGUID guid) {
  OLECHAR text[39];
  StringFromGUID2(guid, text, 39);
  return Utf16ToUtf8(text);
}

// The README's C++ host example: its fenced block that starts "// host.cpp".
std::string ReadmeHostExample() {
  const std::string readme = ReadText(ZYVO_SOURCE_DIR "/README.md");
  const std::string fence = "```cpp\n";
  const std::size_t begin = readme.find(fence + "// host.cpp");
  if (begin == std::string::npos) return "";
  const std::size_t end = readme.find("\n```", begin + fence.size());
  if (end == std::string::npos) return "";
  return readme.substr(begin + fence.size(), end + 1 - begin - fence.size());
}

const CLSID* const kClasses[] = {
    &CLSID_NubisGroupInfo, &CLSID_NubisUploader,       &CLSID_NuboSignOn,       &CLSID_MivoraCacheMgr,
    &CLSID_MivoraUpdatePacket, &CLSID_MivoraUpdater,   &CLSID_ConnectionTest,   &CLSID_DownloadDialog,
    &CLSID_Downloader,     &CLSID_KMLFileAssociation,  &CLSID_ObjectDictionary, &CLSID_PackageHelper,
    &CLSID_StringList,     &CLSID_UploadDialog,        &CLSID_WebMapHelper};

class InstalledTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = fs::temp_directory_path().string() + "/zyvo-install-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    prefix_ = new std::string(pattern);
    // Another user runs what it holds.
    chmod(prefix_->c_str(), 0755);
    install_ = new ProgramResult(RunProgram(ZYVO_CMAKE_COMMAND, {"--install", ZYVO_BUILD_DIR, "--prefix", *prefix_}));
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    if (prefix_) fs::remove_all(*prefix_, ec);
    delete prefix_;
    delete install_;
    prefix_ = nullptr;
    install_ = nullptr;
  }

  InstalledTreeTest() : profile_("zyvo-install", folders::ThrowawayProfile::CommonFiles::OfThisBuild) {
    profile_.Set("ZYVO_UI", "headless");
    // The installed runtime's own default, not a folder given to it.
    profile_.Set("ZYVO_COMMON_FILES", "");
  }

  void SetUp() override {
    ASSERT_TRUE(profile_.ok());
    ASSERT_NE(install_, nullptr) << "no prefix folder";
    ASSERT_EQ(install_->exitCode, 0) << install_->output;
  }

  static std::string Installed(const std::string& relative) { return *prefix_ + "/" + relative; }
  static ProgramResult Mivora(const std::vector<std::string>& words) {
    return RunProgram(Installed("bin/mivora"), words);
  }

  // Compiles the README's host against the installed tree as its reader
  // would, into FOLDER/host.
  static ProgramResult BuildHost(const std::string& folder) {
    const std::string host = ReadmeHostExample();
    if (host.empty()) return {-1, "README.md has no ```cpp block starting \"// host.cpp\""};
    WriteText(folder + "/host.cpp", host);
    const std::string pkgConfig = "PKG_CONFIG_PATH=" + ShellQuote(Installed("lib/pkgconfig")) + " pkg-config";
    return RunCommand(std::string(ZYVO_HOST_COMPILER) + " -std=c++20 " + ZYVO_HOST_FLAGS + " $(" + pkgConfig +
                      " --cflags zyvoplatform) " + ShellQuote(folder + "/host.cpp") + " -o " +
                      ShellQuote(folder + "/host") + " $(" + pkgConfig + " --libs zyvoplatform) 2>&1");
  }

  static std::string* prefix_;
  static ProgramResult* install_;
  folders::ThrowawayProfile profile_;
};

std::string* InstalledTreeTest::prefix_ = nullptr;
ProgramResult* InstalledTreeTest::install_ = nullptr;

TEST_F(InstalledTreeTest, RegisteredForTheUserTheInstalledLibraryServesEveryClass) {
  const std::string library = Installed("lib/libMivoraFileHelper.so");
  const ProgramResult registered = Mivora({"register", "--user"});
  ASSERT_EQ(registered.exitCode, 0) << registered.output;
  EXPECT_NE(registered.output.find("registered " + library + " for the user\n"), std::string::npos)
      << registered.output;

  const std::string server = "HKCU\\Software\\Classes\\CLSID\\" + Braced(CLSID_PackageHelper) + "\\InprocServer32";
  const ProgramResult path = Mivora({"reg", "query", server, "(Default)"});
  EXPECT_EQ(path.output, "(Default)  REG_SZ  " + library + "\n");

  const ProgramResult classes = Mivora({"classes"});
  EXPECT_EQ(classes.exitCode, 0) << classes.output;
  for (const CLSID* clsid : kClasses) EXPECT_NE(classes.output.find(Braced(*clsid)), std::string::npos);

  ASSERT_EQ(Mivora({"unregister", "--user"}).exitCode, 0);
  EXPECT_EQ(Mivora({"classes"}).exitCode, 1) << "the classes came from the registration";
}

TEST_F(InstalledTreeTest, TheRuntimeFindsTheSharedProgramFilesBelowThePrefix) {
  ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);

  // The German language folder: a string of the localized resource library.
  profile_.Set("LANG", "en_US.UTF-8");
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
    profile_.Set(name, "");
    unsetenv(name);
  }
  ASSERT_EQ(Mivora({"reg", "set", "HKCU\\Software\\ZYVO", "UILANGID", "REG_DWORD", "0x407"}).exitCode, 0);
  EXPECT_EQ(Mivora({"resources", "string", "117"}).output, "Ungültiges Token\n");

  // The family's file handler program, started from there, names itself in
  // the desktop file it makes.
  const ProgramResult kml = Mivora({"kml", "register"});
  ASSERT_EQ(kml.exitCode, 0) << kml.output;
  EXPECT_NE(ReadText(profile_.Path("home/.local/share/applications/Mivora.kmlfile.desktop"))
                .find("Exec=" + Installed("common/Mivora/bin/MivoraFileHandler") + " %f\n"),
            std::string::npos);

  // The desktop file of the connection test program starts the installed one.
  const std::string program = Installed("common/Mivora/bin/MivoraConnectionTest");
  EXPECT_NE(ReadText(Installed("share/applications/mivora-connection-test.desktop")).find("Exec=\"" + program + "\"\n"),
            std::string::npos);
  EXPECT_EQ(access(program.c_str(), X_OK), 0);
  EXPECT_EQ(ReadText(Installed("share/icons/hicolor/32x32/apps/mivora.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// The installed emulator serves, and the installed mivora downloads from it
// over HTTPS with the library's progress dialog in Qt widgets, from the
// installed Qt module.
TEST_F(InstalledTreeTest, TheInstalledEmulatorServesADownloadInTheInstalledQtDialog) {
  ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);
  PortalProgram portal({"--root", profile_.Path("portal"), "--ready-file", profile_.Path("ready")},
                       Installed("bin/mivora-portal"));
  ASSERT_TRUE(portal.started());
  const std::map<std::string, std::string> ready = portal.WaitForReadyFile(profile_.Path("ready"));
  ASSERT_TRUE(ready.count("https") && ready.count("ca")) << "the installed mivora-portal did not start";
  profile_.Set("SSL_CERT_FILE", ready.at("ca"));
  profile_.Set("ZYVO_UI", "qt");
  profile_.Set("QT_QPA_PLATFORM", "offscreen");

  // Throttled to take over a second, long enough for the dialog to be shown.
  const std::string target = profile_.Path("tmp/speedtest.bin");
  const ProgramResult download =
      Mivora({"download", ready.at("https") + "/speedtest/speedtest.bin?fault_rate=700000", target, "--dialog"});
  EXPECT_EQ(download.exitCode, 0) << download.output;
  EXPECT_EQ(download.output.find("no dialogs are shown"), std::string::npos) << download.output;
  std::error_code ec;
  EXPECT_EQ(fs::file_size(target, ec), 1u << 20);
}

TEST_F(InstalledTreeTest, TheReadmeHostBuiltThroughPkgConfigCreatesCallsAndReleasesAClass) {
  const ProgramResult built = BuildHost(profile_.Path("tmp"));
  ASSERT_EQ(built.exitCode, 0) << built.output;
  const std::string host = profile_.Path("tmp/host");

  const ProgramResult unregistered = RunProgram(host, {"roads.lpk"});
  EXPECT_EQ(unregistered.exitCode, 1) << unregistered.output;
  EXPECT_NE(unregistered.output.find("0x80040154"), std::string::npos) << unregistered.output;

  ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);
  const struct {
    const char* file;
    const char* output;
  } kCases[] = {
      {"roads.lpk", "roads.lpk: package type 2\n"},
      {"https://example.com/site/atlas.MPK", "https://example.com/site/atlas.MPK: package type 4\n"},
      {"notes.txt", "notes.txt: package type 0\n"},
  };
  for (const auto& c : kCases) {
    const ProgramResult run = RunProgram(host, {c.file});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, c.output);
  }
}

// Registered for the machine (by root), the classes are there for a host of
// another user, who can write nothing of the machine's.
TEST_F(InstalledTreeTest, RegisteredForTheMachineAHostOfAnotherUserCreatesTheClass) {
  if (geteuid() != 0) GTEST_SKIP() << "registering for the machine and running as another user need root";
  const ProgramResult registered = Mivora({"register"});
  ASSERT_EQ(registered.exitCode, 0) << registered.output;
  const ProgramResult built = BuildHost(profile_.root());
  ASSERT_EQ(built.exitCode, 0) << built.output;

  const fs::perms lookInside = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(profile_.root(), lookInside);
  const std::string home = profile_.Path("other");
  for (const char* folder : {"", "/.config", "/.local/share", "/.cache", "/run", "/tmp"}) {
    fs::create_directories(home + folder);
    ASSERT_EQ(chown((home + folder).c_str(), 65534, 65534), 0);
  }
  chmod((home + "/run").c_str(), 0700);
  const auto asOtherUser = [&](const std::vector<std::string>& command) {
    std::vector<std::string> words = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "env",
                                      "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                      "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
                                      "XDG_RUNTIME_DIR=" + home + "/run", "TMPDIR=" + home + "/tmp"};
    words.insert(words.end(), command.begin(), command.end());
    return RunProgram("setpriv", words);
  };
  const ProgramResult run = asOtherUser({profile_.Path("host"), "roads.lpk"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "roads.lpk: package type 2\n");

  // Nor may that user change the machine's registration, and is told why.
  const ProgramResult refused = asOtherUser({Installed("bin/mivora"), "unregister"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("the machine's registration needs write access to the machine root " +
                                profile_.Path("machine") + " (run it as an administrator, or use --user)\n"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(asOtherUser({profile_.Path("host"), "roads.lpk"}).exitCode, 0);
}

}  // namespace
}  // namespace zyvo::testing
