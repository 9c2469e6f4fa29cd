/*
 * Answers questions about a path with one system call each, or by walking a folder's entries
 * through a shared visitor that can stop early. Functions that concern the entry itself strip
 * trailing slashes first, while the others let the system follow links. An empty path counts as
 * naming nothing.
 */
#include "files/path_tests.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace zyvo::files {
namespace {

// "x/" would make the system look through a link x: a path's own entry is
// the one without the trailing "/".
std::string Entry(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Lets unique_ptr close the folder on each way out of VisitEntries.
struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

// Calls visit with each entry name but "." and ".." until it answers false.
template <class Visit>
bool VisitEntries(const std::string& path, Visit visit) {
  const std::unique_ptr<DIR, FolderCloser> folder(path.empty() ? nullptr : opendir(path.c_str()));
  if (!folder) return false;
  while (const dirent* entry = readdir(folder.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && !visit(name)) break;
  }
  // True means the folder could be opened, also when visit ended the walk early.
  return true;
}

}  // namespace

bool IsFile(const std::string& path) {
  struct stat info {};
  // Devices, pipes and sockets count as files here, since only folders are excluded.
  return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFilledFolder(const std::string& path) {
  bool filled = false;
  VisitEntries(path, [&](std::string_view) {
    filled = true;
    return false;  // one entry is enough
  });
  // Still false when the folder could not be opened, as visit was then not called.
  return filled;
}

std::vector<std::string> FolderEntryNames(const std::string& path) {
  std::vector<std::string> names;
  VisitEntries(path, [&](std::string_view name) {
    // Makes a copy, because the view points into the directory entry, which the next readdir may
    // overwrite.
    names.emplace_back(name);
    return true;
  });
  return names;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes(std::in_place);
  char piece[16 * 1024];
  for (;;) {
    const ssize_t n = read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    // The string never exceeds maxBytes, so the subtraction cannot wrap. With maxBytes 20000, a
    // first piece of 16384 leaves room for 3616, and a next piece of 3617 is refused.
    if (n <= 0 || static_cast<std::size_t>(n) > maxBytes - bytes->size()) {
      // At the end of the file (0) the bytes are kept; a failed read or a file over the limit
      // drops them.
      if (n != 0) bytes.reset();
      break;
    }
    bytes->append(piece, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return !path.empty() && lstat(Entry(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool RemoveFile(const std::string& path) { return !path.empty() && unlink(Entry(path).c_str()) == 0; }

bool RemoveFolder(const std::string& path) { return !path.empty() && rmdir(Entry(path).c_str()) == 0; }

}  // namespace zyvo::files
