#include "folder_removal.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "files/path_tests.h"

namespace zyvo::cachemgr {
namespace {

using files::EntryKind;
using files::FolderEntry;
using files::FolderHandle;

// The folders of an absolute path; false for a relative one or one with "."
// or "..", which could name something other than it seems to.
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

// The user's home folders (HOME and the password database's), resolved.
std::vector<std::vector<std::string>> HomeFolders() {
  std::vector<std::string> homes;
  if (const char* home = std::getenv("HOME"); home && *home) homes.push_back(home);
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && *pw->pw_dir) homes.push_back(pw->pw_dir);
  std::vector<std::vector<std::string>> resolvedHomes;
  for (const std::string& home : homes) {
    char resolved[PATH_MAX];
    std::vector<std::string> components;
    if (realpath(home.c_str(), resolved) && SplitAbsolute(resolved, &components))
      resolvedHomes.push_back(components);
  }
  return resolvedHomes;
}

// A path walked without links is as resolved as realpath makes the home
// folder, so holding home is having its first folders.
bool HoldsHome(const std::vector<std::string>& components) {
  for (const std::vector<std::string>& home : HomeFolders())
    if (components.size() <= home.size() && std::equal(components.begin(), components.end(), home.begin()))
      return true;
  return false;
}

// Why the step to path could not be opened as a folder.
FolderCheck WhyNotOpened(const std::string& path) {
  if (files::IsLink(path)) return FolderCheck::SymbolicLink;
  if (files::IsFile(path)) return FolderCheck::NotAFolder;
  if (!files::IsFolder(path)) return FolderCheck::Missing;
  return FolderCheck::Unreachable;
}

// Empties the folder, going on past what cannot be removed; true when
// nothing is left.
bool EmptyFolder(const FolderHandle& folder) {
  std::vector<FolderEntry> entries;
  if (!folder.List(entries)) return false;
  if (!entries.empty() && !folder.Writable()) folder.MakeWritable();
  bool emptied = true;
  for (const FolderEntry& entry : entries) {
    if (entry.kind != EntryKind::Folder) {
      emptied &= folder.RemoveEntry(entry.name);
    } else if (entry.otherFileSystem) {
      emptied = false;
    } else {
      // Empty when the entry was swapped for a link since it was listed.
      const FolderHandle subfolder = folder.OpenSubfolder(entry.name);
      emptied &= subfolder && EmptyFolder(subfolder) && folder.RemoveSubfolder(entry.name);
    }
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

FolderCheck RegisteredFolder::Open(const std::string& path) {
  std::vector<std::string> components;
  if (!SplitAbsolute(path, &components)) return FolderCheck::NotAbsolute;
  if (components.empty()) return FolderCheck::Root;
  FolderHandle current = FolderHandle::Open("/");
  std::string walked;
  for (const std::string& component : components) {
    walked += "/" + component;
    FolderHandle next = current.OpenSubfolder(component);
    if (!next) return WhyNotOpened(walked);
    parent_ = std::move(current);
    current = std::move(next);
  }
  folder_ = std::move(current);
  name_ = components.back();
  if (HoldsHome(components)) return FolderCheck::HomeFolder;
  return FolderCheck::Safe;
}

bool RegisteredFolder::Remove() {
  // The name in the parent opened on the way: a link put there meanwhile is
  // no folder to remove.
  return folder_ && EmptyFolder(folder_) && parent_.RemoveSubfolder(name_);
}

}  // namespace zyvo::cachemgr
