// Deleting a registered cache folder without ever reaching outside it: the
// path is walked from the root one folder at a time, none of which may be a
// symbolic link; inside, links are removed as links, and folders of another
// file system are left alone (with the folders that hold them).
#pragma once

#include <string>

#include "files/folder_handle.h"

namespace zyvo::cachemgr {

enum class FolderCheck {
  Safe,
  NotAbsolute,    // a relative path, or one with "." or ".." in it
  Root,           // "/"
  SymbolicLink,   // the folder or one of its parents is a symbolic link
  NotAFolder,     // the path or one of its parents is not a directory
  Missing,        // nothing there
  HomeFolder,     // the user's home folder or a folder that holds it
  Unreachable,    // cannot be opened (no access, too long)
};

const char* Describe(FolderCheck check);

// An opened registered folder and the folder that holds it.
class RegisteredFolder {
 public:
  // Opens path the way described above; the folder is usable only on Safe.
  FolderCheck Open(const std::string& path);
  // Deletes what is inside (on the folder's own file system; read-only
  // folders are made writable first) and then the folder; true when the
  // folder is gone.
  bool Remove();

 private:
  files::FolderHandle parent_;
  files::FolderHandle folder_;
  std::string name_;
};

}  // namespace zyvo::cachemgr
