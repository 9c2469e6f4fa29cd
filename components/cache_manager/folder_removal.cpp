#include "folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace zyvo::cachemgr {
namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using FileIdentity = std::pair<dev_t, ino_t>;

// The components of an absolute path; false for a relative one or one with
// "." or "..", which could name something other than it seems to.
bool SplitAbsolute(const std::string& path, std::vector<std::string>* components) {
  if (path.empty() || path.front() != '/') return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component == "." || component == "..") return false;
    if (!component.empty()) components->push_back(component);
    start = end + 1;
  }
  return true;
}

// The user's home folder (HOME and the password database's) and every folder
// that holds it.
std::set<FileIdentity> HomeAndItsParents() {
  std::vector<std::string> homes;
  if (const char* home = std::getenv("HOME"); home && *home) homes.push_back(home);
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && *pw->pw_dir) homes.push_back(pw->pw_dir);
  std::set<FileIdentity> identities;
  for (const std::string& home : homes) {
    char resolved[PATH_MAX];
    if (!realpath(home.c_str(), resolved)) continue;
    std::string path = resolved;
    for (;;) {
      struct stat st {};
      if (stat(path.c_str(), &st) == 0) identities.insert({st.st_dev, st.st_ino});
      const std::size_t slash = path.find_last_of('/');
      if (slash == std::string::npos || path.size() == 1) break;
      path.resize(slash == 0 ? 1 : slash);
    }
  }
  return identities;
}

// Why name could not be opened as a folder in parent: a link to a folder
// fails as "not a directory" there, so the entry itself is looked at.
FolderCheck WhyNotOpened(int parent, const std::string& name, int error) {
  struct stat st {};
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return FolderCheck::SymbolicLink;
  switch (error) {
    case ELOOP: return FolderCheck::SymbolicLink;
    case ENOTDIR: return FolderCheck::NotAFolder;
    case ENOENT: return FolderCheck::Missing;
    default: return FolderCheck::Unreachable;
  }
}

// Empties the folder open at fd, staying on device; true when nothing is left.
bool RemoveContents(int fd, dev_t device) {
  const int listing = dup(fd);
  if (listing < 0) return false;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return false;
  }
  bool emptied = true;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      emptied = false;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      // Files, and links as links: what a link points to stays.
      emptied &= unlinkat(fd, name.c_str(), 0) == 0;
      continue;
    }
    const int child = openat(fd, name.c_str(), kOpenFolder);
    struct stat opened {};
    if (child < 0 || fstat(child, &opened) != 0 || opened.st_dev != device) {
      // Swapped for a link meanwhile, or another file system mounted here.
      if (child >= 0) close(child);
      emptied = false;
      continue;
    }
    const bool childEmptied = RemoveContents(child, device);
    close(child);
    emptied &= childEmptied && unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0;
  }
  return emptied;
}

}  // namespace

const char* Describe(FolderCheck check) {
  switch (check) {
    case FolderCheck::Safe: return "safe";
    case FolderCheck::NotAbsolute: return "not an absolute path without . or ..";
    case FolderCheck::Root: return "the root folder";
    case FolderCheck::SymbolicLink: return "a symbolic link on the path";
    case FolderCheck::NotAFolder: return "not a folder";
    case FolderCheck::Missing: return "no such folder";
    case FolderCheck::HomeFolder: return "the home folder or one that holds it";
    case FolderCheck::Unreachable: return "cannot be opened";
  }
  return "?";
}

RegisteredFolder::~RegisteredFolder() {
  if (parent_ >= 0) close(parent_);
  if (folder_ >= 0) close(folder_);
}

FolderCheck RegisteredFolder::Open(const std::string& path) {
  std::vector<std::string> components;
  if (!SplitAbsolute(path, &components)) return FolderCheck::NotAbsolute;
  if (components.empty()) return FolderCheck::Root;
  int current = open("/", kOpenFolder);
  if (current < 0) return FolderCheck::Unreachable;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const int next = openat(current, components[i].c_str(), kOpenFolder);
    if (next < 0) {
      const FolderCheck why = WhyNotOpened(current, components[i], errno);
      close(current);
      return why;
    }
    if (i + 1 < components.size()) {
      close(current);
    } else {
      parent_ = current;
      name_ = components[i];
    }
    current = next;
  }
  folder_ = current;
  struct stat st {};
  if (fstat(folder_, &st) != 0) return FolderCheck::Unreachable;
  if (HomeAndItsParents().count({st.st_dev, st.st_ino})) return FolderCheck::HomeFolder;
  return FolderCheck::Safe;
}

bool RegisteredFolder::Remove() {
  struct stat st {};
  if (folder_ < 0 || fstat(folder_, &st) != 0) return false;
  const bool emptied = RemoveContents(folder_, st.st_dev);
  // The name in the parent opened on the way: a link put there meanwhile is
  // not a directory to AT_REMOVEDIR.
  return emptied && unlinkat(parent_, name_.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace zyvo::cachemgr
