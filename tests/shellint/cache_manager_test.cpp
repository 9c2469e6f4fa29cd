// MivoraCacheMgr, the real program, with registrations from the library's
// class, from mivora and straight onto its endpoint.
#include "shellint/cache_manager.h"

#include <sys/stat.h>

#include <sstream>
#include <thread>

#include "cache_manager_fixture.h"
#include "pending_registrations.h"

namespace {

using zyvo::testing::CacheManagerTest;
using zyvo::testing::ReadText;
using zyvo::testing::SleepingChild;
using zyvo::testing::WaitUntil;
using zyvo::testing::WriteText;

constexpr std::int64_t kAccepted = 1, kRefused = 0;

// Every kind of message the manager must not act on, each for a folder that
// would go at once (its process has ended) if it did; then one it takes, for
// a folder that goes, so the refused ones were handled before.
TEST_F(CacheManagerTest, WhatItRefusesStays) {
  StartManager();
  const pid_t ended = EndedProcess();
  const std::string folder = Folder("kept");
  const std::string outside = Folder("outside");
  std::filesystem::create_symlink(outside, profile.Path("tmp/link"));
  std::filesystem::create_directory_symlink(profile.Path("tmp"), profile.Path("tmp-link"));
  WriteText(profile.Path("tmp/plain-file"), "not a folder");

  const auto block = *zyvo::family::EncodeCacheRegistration(zyvo::Utf8ToUtf16(folder), ended);
  std::vector<std::uint8_t> unterminated(zyvo::family::kCacheRegistrationSize, 'a');
  const struct {
    const char* name;
    std::uint64_t tag;
    std::vector<std::uint8_t> data;
  } messages[] = {
      {"another tag", 254, block},
      {"one byte short", 255, std::vector<std::uint8_t>(block.begin(), block.end() - 1)},
      {"one byte more", 255, [&] { auto b = block; b.push_back(0); return b; }()},
      {"no terminator", 255, unterminated},
  };
  for (const auto& m : messages) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(Send(m.tag, m.data), kRefused);
  }
  const struct {
    const char* name;
    std::string path;
    std::int32_t pid;
  } registrations[] = {
      {"process 0", folder, 0},
      {"process -1", folder, -1},
      {"empty path", "", ended},
      {"relative path", "tmp/kept", ended},
      {"dot-dot", profile.Path("tmp/outside/../kept"), ended},
      {"the root", "/", ended},
      {"the home folder", profile.Path("home"), ended},
      {"a folder holding home", profile.root(), ended},
      {"a file", profile.Path("tmp/plain-file"), ended},
      {"a link to a folder", profile.Path("tmp/link"), ended},
      {"a link to a folder, with a slash", profile.Path("tmp/link") + "/", ended},
      {"a link among the parents", profile.Path("tmp-link/kept"), ended},
      {"no such folder", profile.Path("tmp/missing"), ended},
  };
  for (const auto& r : registrations) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Register(r.path, r.pid), kRefused);
  }
  const std::string taken = Folder("taken");
  EXPECT_EQ(Register(taken, ended), kAccepted);
  EXPECT_TRUE(GoesSoon(taken));
  for (const std::string& path : {folder + "/sub/deeper/file", outside + "/file", profile.Path("tmp/plain-file"),
                                  profile.Path("home")})
    EXPECT_TRUE(Exists(path)) << path;
  EXPECT_TRUE(zyvo::testing::ProcessExists(manager_));
}

// Deleting removes links as links: what they point to stays.
TEST_F(CacheManagerTest, AFolderOfAnEndedProcessGoesAtOnceAndItsLinksAreNotFollowed) {
  StartManager();
  const std::string folder = Folder("cache");
  const std::string outside = Folder("outside");
  std::filesystem::create_directory_symlink(outside, folder + "/to-folder");
  std::filesystem::create_symlink(outside + "/file", folder + "/sub/to-file");
  EXPECT_EQ(Register(folder, EndedProcess()), kAccepted);
  EXPECT_TRUE(GoesSoon(folder));
  EXPECT_EQ(ReadText(outside + "/file"), "cached");
  EXPECT_EQ(ReadText(outside + "/sub/deeper/file"), "cached");
}

// The folder stays while its process runs and goes once it has ended,
// already before its parent has reaped it.
TEST_F(CacheManagerTest, TheFolderGoesOnceItsProcessHasEnded) {
  StartManager();
  SleepingChild child;
  const std::string folder = Folder("in-use");
  const std::string twice = Folder("in-use-too");
  EXPECT_EQ(Register(folder, child.pid()), kAccepted);
  EXPECT_EQ(Register(twice, child.pid()), kAccepted);
  EXPECT_EQ(Register(folder, child.pid()), kAccepted) << "the same registration again";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(Exists(folder + "/sub/deeper/file"));
  child.EndWithoutReaping();
  EXPECT_TRUE(GoesSoon(folder));
  EXPECT_TRUE(GoesSoon(twice));
  child.Stop();
  EXPECT_EQ(StopManager(), 0);
}

// The sender is who the socket says, not who the block says: a process of
// another user is refused even with everything else right.
TEST_F(CacheManagerTest, AnotherUsersSenderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a sender as another user";
  StartManager();
  const std::string folder = Folder("not-theirs");
  const std::string socket = zyvo::process::EndpointPath(zyvo::family::kCacheManagerClass,
                                                          zyvo::family::kCacheManagerTitle);
  // Open the way to the socket, which the folders' modes otherwise close.
  for (const std::string& path : {profile.root(), profile.Path("run"), profile.Path("run/zyvo-endpoints")})
    ASSERT_EQ(chmod(path.c_str(), 0711), 0);
  ASSERT_EQ(chmod(socket.c_str(), 0666), 0);
  const auto block = *zyvo::family::EncodeCacheRegistration(zyvo::Utf8ToUtf16(folder), EndedProcess());
  std::string hex;
  for (std::uint8_t b : block) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  const zyvo::testing::ProgramResult sent = zyvo::testing::RunProgram(
      "setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", zyvo::testing::BuildProgram("endpoint_peer"),
                  "send-raw", socket, "255", hex});
  EXPECT_EQ(sent.output, "delivered 0\n") << "refused";
  const std::string taken = Folder("taken");
  EXPECT_EQ(Register(taken, EndedProcess()), kAccepted);
  EXPECT_TRUE(GoesSoon(taken));
  EXPECT_TRUE(Exists(folder + "/file"));
}

TEST_F(CacheManagerTest, ASecondInstanceGivesWay) {
  StartManager();
  const pid_t second = zyvo::testing::SpawnChild(ManagerProgram());
  EXPECT_EQ(zyvo::testing::WaitForExit(second), 0);
  EXPECT_EQ(Endpoint()->ownerProcess, manager_);
  EXPECT_EQ(StopManager(SIGTERM), 0);
  EXPECT_FALSE(Exists(zyvo::process::EndpointPath(zyvo::family::kCacheManagerClass,
                                                  zyvo::family::kCacheManagerTitle)));
}

// A registration outlives a manager that crashes or is ended: the next one
// carries it out, also when the process ended while no manager ran.
TEST_F(CacheManagerTest, ARestartCarriesOutWhatWasPending) {
  const std::string pendingFile = profile.Path("home/.local/share/zyvo/MivoraCacheMgr.pending");
  for (int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    StartManager();
    SleepingChild child;
    const std::string folder = Folder("pending");
    EXPECT_EQ(Register(folder, child.pid()), kAccepted);
    EXPECT_EQ(StopManager(signal), signal == SIGKILL ? -1 : 0);
    EXPECT_NE(ReadText(pendingFile).find(std::to_string(child.pid()) + " "), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(pendingFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    child.Stop();
    EXPECT_TRUE(Exists(folder));
    StartManager();
    EXPECT_TRUE(GoesSoon(folder));
    EXPECT_TRUE(WaitUntil([&] { return ReadText(pendingFile).empty(); }));
    EXPECT_EQ(StopManager(), 0);
  }
}

// A pending registration whose identifier now names another process (one
// started later) is not held up by it.
TEST_F(CacheManagerTest, AReusedProcessIdentifierIsNotMistaken) {
  SleepingChild other;
  const std::string folder = Folder("reused");
  const auto running = zyvo::cachemgr::RunningProcess(other.pid());
  ASSERT_TRUE(running);
  zyvo::cachemgr::PendingRegistration registration{folder, *running};
  registration.process.startTime -= 1;  // the registered one started earlier
  ASSERT_TRUE(zyvo::cachemgr::PendingFile(profile.Path("home/.local/share/zyvo/MivoraCacheMgr.pending"))
                  .Save({registration}));
  StartManager();
  EXPECT_TRUE(GoesSoon(folder));
  EXPECT_TRUE(zyvo::testing::ProcessExists(other.pid()));
}

// Deleting stays on the folder's own file system: what is mounted inside is
// left, with the folder that holds it.
TEST_F(CacheManagerTest, AnotherFileSystemInsideIsLeftAlone) {
  if (geteuid() != 0 || zyvo::testing::RunProgram("unshare", {"-m", "true"}).exitCode != 0)
    GTEST_SKIP() << "needs root and mount namespaces to mount inside the folder";
  const std::string folder = Folder("with-mount");
  const std::string mountPoint = folder + "/mounted";
  std::filesystem::create_directory(mountPoint);
  // The manager runs in a mount namespace of its own, with a tmpfs inside
  // the folder; the test reads that namespace through /proc/PID/root.
  manager_ = zyvo::testing::SpawnChild(
      "/usr/bin/unshare",
      {"-m", "--propagation", "private", "/bin/sh", "-c",
       "mount -t tmpfs none \"$0\" && echo kept > \"$0/file\" && exec \"$1\"", mountPoint, ManagerProgram()});
  ASSERT_TRUE(WaitUntil([&] { return Endpoint().has_value(); }));
  const pid_t inNamespace = Endpoint()->ownerProcess;
  EXPECT_EQ(Register(folder, EndedProcess()), kAccepted);
  EXPECT_TRUE(GoesSoon(folder + "/sub"));
  EXPECT_TRUE(WaitUntil([&] { return !Exists(folder + "/file"); }));
  EXPECT_EQ(ReadText("/proc/" + std::to_string(inNamespace) + "/root" + mountPoint + "/file"), "kept\n");
  EXPECT_TRUE(Exists(mountPoint));
}

TEST_F(CacheManagerTest, IdleForAMinuteItEnds) {
  const auto started = std::chrono::steady_clock::now();
  StartManager();
  EXPECT_EQ(Register(Folder("done"), EndedProcess()), kAccepted);
  EXPECT_EQ(zyvo::testing::WaitForExit(manager_, std::chrono::seconds(100)), 0);
  manager_ = -1;
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(59));
}

// ---------------------------------------------------------------- the library's class

class CacheManagerClassTest : public CacheManagerTest {
 protected:
  CacheManagerClassTest() {
    EXPECT_EQ(mivora::shellint::CMivoraCacheMgr::CreateInstance(nullptr, IID_IMivoraCacheMgr,
                                                                cacheManager.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }
  HRESULT RegisterCache(const std::u16string& folder, LONG pid) {
    return cacheManager->RegisterCacheForDeletion(zyvo::Bstr(folder).Get(), pid);
  }
  zyvo::ComPtr<IMivoraCacheMgr> cacheManager;
};

TEST_F(CacheManagerClassTest, TheClassStartsTheProgramAndTheFolderGoesAfterItsProcess) {
  UseTheBuildsPrograms();
  SleepingChild child;
  const std::string folder = Folder("cache");
  EXPECT_EQ(RegisterCache(zyvo::Utf8ToUtf16(folder), child.pid()), S_OK);
  // Again with the program running: the new instance gives way to it.
  const std::string second = Folder("second");
  EXPECT_EQ(RegisterCache(zyvo::Utf8ToUtf16(second), child.pid()), S_OK);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(Exists(folder));
  child.EndWithoutReaping();
  EXPECT_TRUE(GoesSoon(folder));
  EXPECT_TRUE(GoesSoon(second));
}

// What one call delivers, recorded by a stand-in for the program.
TEST_F(CacheManagerClassTest, OneCallDeliversOneBlock) {
  const std::string record = profile.Path("tmp/record");
  zyvo::testing::WriteScript(OwnProgram("MivoraCacheMgr"), "exec \"" + zyvo::testing::BuildProgram("endpoint_peer") +
                                                               "\" serve MivoraCacheMgr MivoraCacheWind \"" + record +
                                                               "\"\n");
  const std::u16string tooLong = u"/" + std::u16string(259, u'a');
  EXPECT_EQ(RegisterCache(tooLong, 1), E_INVALIDARG);
  EXPECT_FALSE(Endpoint()) << "nothing started for a path that does not fit";

  const std::u16string longest = u"/f\u00FCr/" + std::u16string(254, u'b');
  ASSERT_EQ(longest.size(), 259u);
  EXPECT_EQ(RegisterCache(longest, 0x01020304), S_OK);
  std::istringstream line(ReadText(record));
  std::string tag, size, user, process, hex;
  line >> tag >> size >> user >> process >> hex;
  EXPECT_EQ(tag, "255");
  EXPECT_EQ(size, "524");
  EXPECT_EQ(process, std::to_string(getpid()));
  std::string expected;
  for (char16_t c : longest) {
    char unit[5];
    std::snprintf(unit, sizeof unit, "%02x%02x", c & 0xFF, c >> 8);
    expected += unit;
  }
  expected += "0000";          // the terminator fills the path field
  expected += "04030201";      // the process, little-endian
  EXPECT_EQ(hex, expected);
  EXPECT_TRUE(line.str().find('\n') == line.str().size() - 1) << "exactly one message";
}

TEST_F(CacheManagerClassTest, WithoutTheProgramNothingAnswers) {
  EXPECT_EQ(RegisterCache(zyvo::Utf8ToUtf16(Folder("cache")), getpid()), S_FALSE);
}

// mivora cache register of a folder for a sleeping child.
TEST_F(CacheManagerClassTest, MivoraCacheRegister) {
  UseTheBuildsPrograms();
  RegisterLibraries();
  SleepingChild child;
  const std::string folder = Folder("cache");
  const zyvo::testing::ProgramResult registered = Mivora({"cache", "register", folder, std::to_string(child.pid())});
  EXPECT_EQ(registered.exitCode, 0) << registered.output;
  EXPECT_EQ(registered.output.rfind("S_OK: ", 0), 0u) << registered.output;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(Exists(folder)) << "stays while the child runs";
  child.Stop();
  EXPECT_TRUE(GoesSoon(folder));

  StopStartedManager();
  profile.Set("ZYVO_COMMON_FILES", profile.Path("common"));
  const zyvo::testing::ProgramResult none = Mivora({"cache", "register", folder, "1"});
  EXPECT_EQ(none.exitCode, 3) << none.output;
  EXPECT_EQ(Mivora({"cache", "register", folder, "x1"}).exitCode, 2);
}

}  // namespace
