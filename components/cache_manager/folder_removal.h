// Deleting a registered cache folder without ever reaching outside it: the
// path is walked from the root one component at a time, none of which may be
// a symbolic link; inside, links are removed as links, and folders of another
// file system are left alone.
#pragma once

#include <sys/types.h>

#include <string>

namespace zyvo::cachemgr {

enum class FolderCheck {
  Safe,
  NotAbsolute,    // a relative path, or one with "." or ".." in it
  Root,           // "/"
  SymbolicLink,   // the folder or one of its parents is a symbolic link
  NotAFolder,     // the path or one of its parents is not a directory
  Missing,        // nothing there
  HomeFolder,     // the user's home folder or a folder that holds it
  Unreachable,    // cannot be opened (access, too deep, too long)
};

const char* Describe(FolderCheck check);

// An opened registered folder: its parent and itself as descriptors.
class RegisteredFolder {
 public:
  RegisteredFolder() = default;
  ~RegisteredFolder();
  RegisteredFolder(const RegisteredFolder&) = delete;
  RegisteredFolder& operator=(const RegisteredFolder&) = delete;

  // Opens path the way described above; the folder is usable only on Safe.
  FolderCheck Open(const std::string& path);
  // Deletes what is inside (on the folder's own file system) and then the
  // folder; true when the folder is gone.
  bool Remove();

 private:
  int parent_ = -1;
  int folder_ = -1;
  std::string name_;
};

}  // namespace zyvo::cachemgr
