#include "process/start_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace zyvo::process {
namespace {

// "FD:INODE" of the socket a starter waits on; the inode tells the program
// that the descriptor it inherited is that socket and not a file opened later.
// A socket rather than a pipe: a starter that gave up must not end the program
// with SIGPIPE when it tells.
constexpr char kReadyVariable[] = "ZYVO_READY_SOCKET";
// Where the started program finds its end of the channel.
constexpr int kReadyDescriptor = 3;

class Argv {
 public:
  Argv(const std::string& program, const std::vector<std::string>& arguments) {
    words_.reserve(arguments.size() + 2);
    words_.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) words_.push_back(const_cast<char*>(argument.c_str()));
    words_.push_back(nullptr);
  }
  char* const* get() const { return words_.data(); }

 private:
  std::vector<char*> words_;
};

// The caller's environment with the readiness variable set to value (and no
// inherited one).
class ReadyEnvironment {
 public:
  explicit ReadyEnvironment(const std::string& value)
      : entry_(std::string(kReadyVariable) + "=" + value) {
    const std::size_t nameLength = std::strlen(kReadyVariable);
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, kReadyVariable, nameLength) != 0 || (*e)[nameLength] != '=') entries_.push_back(*e);
    entries_.push_back(entry_.data());
    entries_.push_back(nullptr);
  }
  char* const* get() const { return entries_.data(); }

 private:
  std::string entry_;
  std::vector<char*> entries_;
};

void ReapWhenEnded(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

struct ReadyChannel {
  int read = -1, write = -1;
  ~ReadyChannel() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// Spawns with /dev/null as standard handles, the channel's writing end as
// descriptor 3, nothing else of the caller's, in a session of its own.
bool SpawnDetached(const std::string& path, const std::vector<std::string>& arguments, ReadyChannel& ready, pid_t* pid) {
  // dup2 onto the same number would keep the close-on-exec flag.
  if (ready.write == kReadyDescriptor) {
    const int moved = fcntl(ready.write, F_DUPFD_CLOEXEC, kReadyDescriptor + 1);
    if (moved < 0) return false;
    close(ready.write);
    ready.write = moved;
  }
  struct stat channel {};
  if (fstat(ready.write, &channel) != 0) return false;
  const ReadyEnvironment environment(std::to_string(kReadyDescriptor) + ":" + std::to_string(channel.st_ino));

  const Argv argv(path, arguments);
  SpawnSettings settings;
  posix_spawn_file_actions_adddup2(&settings.actions, ready.write, kReadyDescriptor);
  posix_spawn_file_actions_addopen(&settings.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&settings.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&settings.actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&settings.actions, kReadyDescriptor + 1);
  posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSID);
  return posix_spawn(pid, path.c_str(), &settings.actions, &settings.attributes, argv.get(), environment.get()) == 0;
}

}  // namespace

bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
  if (path.empty()) return false;
  const Argv argv(path, arguments);
  pid_t pid = 0;
  // glibc's posix_spawn reports a failed exec as its result, so a file that
  // cannot run gives false here rather than a child that ends at once.
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.get(), environ) != 0) return false;
  ReapWhenEnded(pid);
  return true;
}

StartResult StartProgramAndWaitUntilReady(const std::string& path, const std::vector<std::string>& arguments,
                                          std::chrono::milliseconds timeout) {
  if (path.empty()) return StartResult::NotStarted;
  ReadyChannel ready;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return StartResult::NotStarted;
  ready.read = ends[0];
  ready.write = ends[1];
  pid_t pid = 0;
  if (!SpawnDetached(path, arguments, ready, &pid)) return StartResult::NotStarted;
  ReapWhenEnded(pid);
  // Only the program holds the writing end now: its end closes the channel.
  close(ready.write);
  ready.write = -1;

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return StartResult::TimedOut;
    pollfd watch{ready.read, POLLIN, 0};
    const int polled = poll(&watch, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return polled == 0 ? StartResult::TimedOut : StartResult::Ended;
    char signal = 0;
    const ssize_t n = recv(ready.read, &signal, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? StartResult::Ready : StartResult::Ended;
  }
}

std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return std::nullopt;
  const Argv argv(program, arguments);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.get(), environ) != 0) return std::nullopt;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

void TellStarterReady() {
  static std::once_flag told;
  std::call_once(told, [] {
    const char* value = std::getenv(kReadyVariable);
    if (!value) return;
    char* end = nullptr;
    const long descriptor = std::strtol(value, &end, 10);
    const unsigned long long inode = *end == ':' ? std::strtoull(end + 1, nullptr, 10) : 0;
    unsetenv(kReadyVariable);
    struct stat st {};
    if (descriptor < 0 || fstat(static_cast<int>(descriptor), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        st.st_ino != inode)
      return;
    const char signal = 'R';
    while (send(static_cast<int>(descriptor), &signal, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    close(static_cast<int>(descriptor));
  });
}

}  // namespace zyvo::process
