// The cache manager tests' fixture: the build's MivoraCacheMgr as a child of
// the test in a throw-away profile, registrations sent to it as any program
// of the user sends them, and folders to register.
#pragma once

#include <signal.h>

#include <filesystem>
#include <string>

#include "process/message_endpoint.h"
#include "processes.h"
#include "runtime/utf.h"
#include "shellint_fixture.h"
#include "zyvo/family_programs.h"

namespace zyvo::testing {

class CacheManagerTest : public ShellIntegrationTest {
 protected:
  ~CacheManagerTest() override {
    StopManager();
    StopStartedManager();
  }

  // Ends a manager that the library or mivora started, which is no child of
  // the test.
  static void StopStartedManager() {
    if (const auto found = Endpoint()) {
      kill(found->ownerProcess, SIGTERM);
      WaitUntil([&] { return !ProcessExists(found->ownerProcess); });
    }
  }

  static std::string ManagerProgram() { return BuildCommonFiles() + "/Mivora/bin/MivoraCacheMgr"; }
  static std::optional<process::FoundEndpoint> Endpoint() {
    return process::FindEndpoint(family::kCacheManagerClass, family::kCacheManagerTitle);
  }

  // The build's cache manager as a child of the test, once its endpoint answers.
  void StartManager() {
    manager_ = SpawnChild(ManagerProgram());
    ASSERT_GT(manager_, 0);
    ASSERT_TRUE(WaitUntil([&] {
      const auto found = Endpoint();
      return found && found->ownerProcess == manager_;
    })) << "the cache manager made no endpoint";
  }
  // Ends the manager with the signal; its exit code (see WaitForExit).
  int StopManager(int signal = SIGTERM) {
    if (manager_ <= 0) return -1;
    kill(manager_, signal);
    const int code = WaitForExit(manager_);
    manager_ = -1;
    return code;
  }

  // The manager's reply to the message, or -1 when it was not delivered.
  static std::int64_t Send(std::uint64_t tag, const std::vector<std::uint8_t>& data) {
    const auto found = Endpoint();
    std::int64_t reply = -1;
    if (!found ||
        process::SendCopyData(*found, tag, data, &reply, std::chrono::seconds(10)) != process::SendResult::Delivered)
      return -1;
    return reply;
  }
  static std::int64_t Register(const std::string& folder, std::int32_t pid) {
    return Send(family::kCacheRegistrationTag, *family::EncodeCacheRegistration(Utf8ToUtf16(folder), pid));
  }

  // A folder with files and a subfolder in the profile's temporary folder.
  std::string Folder(const std::string& name) {
    const std::string folder = profile.Path("tmp/" + name);
    WriteText(folder + "/file", "cached");
    WriteText(folder + "/sub/deeper/file", "cached");
    return folder;
  }
  static bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
  }
  // A registered folder goes within five seconds after its process ended.
  static bool GoesSoon(const std::string& path) {
    return WaitUntil([&] { return !Exists(path); }, std::chrono::seconds(5));
  }
  // The identifier of a process that has ended and been reaped.
  static pid_t EndedProcess() {
    const pid_t pid = SpawnChild("/bin/true");
    WaitForExit(pid);
    return pid;
  }

  pid_t manager_ = -1;
};

}  // namespace zyvo::testing
