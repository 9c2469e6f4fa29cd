/*
 * Walks /proc once and opens the folder of each entry named by a process id, so that both name
 * lookups go through one descriptor. The executable link is tried first, the command name only
 * when that fails.
 */
#include "process/process_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <memory>
#include <string_view>

namespace zyvo::process {
namespace {

// The process id a /proc entry's name stands for; 0 for any other entry.
int ProcessIdOf(const char* name) {
  int id = 0;
  const char* end = name;
  while (*end) ++end;
  // The whole name must be consumed: "12a" stops early and gives 0, as does a number too large for
  // int.
  const auto [stop, error] = std::from_chars(name, end, id);
  return error == std::errc() && stop == end && id > 0 ? id : 0;
}

bool ReadExecutableName(int folder, std::string& name) {
  char target[PATH_MAX];
  const ssize_t size = readlinkat(folder, "exe", target, sizeof target);
  // readlinkat neither terminates the text nor reports truncation, so a completely filled buffer
  // counts as failure.
  if (size <= 0 || static_cast<std::size_t>(size) == sizeof target) return false;
  std::string path(target, static_cast<std::size_t>(size));
  // A program whose file was replaced or removed since it started.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  // Without a slash, npos + 1 wraps to 0 and the whole text is kept.
  name = path.substr(path.rfind('/') + 1);
  return !name.empty();
}

bool ReadCommandName(int folder, std::string& name) {
  const int fd = openat(folder, "comm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[64];
  const ssize_t size = read(fd, text, sizeof text);
  close(fd);
  if (size <= 0) return false;
  name.assign(text, static_cast<std::size_t>(size));
  // The size check above guarantees a last character here.
  if (name.back() == '\n') name.pop_back();
  return !name.empty();
}

}  // namespace

std::vector<RunningProcess> ListProcesses() {
  std::vector<RunningProcess> processes;
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return processes;
  while (const dirent* entry = readdir(proc.get())) {
    const int id = ProcessIdOf(entry->d_name);
    if (id == 0) continue;
    // If the process ends and its id is reused, reads through this descriptor fail instead of
    // describing the newcomer.
    const int folder = openat(dirfd(proc.get()), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) continue;
    RunningProcess process{id, {}};
    if (ReadExecutableName(folder, process.moduleName) || ReadCommandName(folder, process.moduleName))
      processes.push_back(std::move(process));
    close(folder);
  }
  return processes;
}

}  // namespace zyvo::process
