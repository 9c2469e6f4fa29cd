// Work inside a folder through a handle to it: listing, making and opening
// subfolders, creating and removing entries. Each step names one entry of
// the folder the handle holds, and no step follows a symbolic link, so a
// walk that starts at a folder stays below it whatever links were planted
// there (a link is an entry of its own kind, removed as itself).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::files {

enum class EntryKind { File, Folder, Link, Other };

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;
  // A folder on which another file system is mounted.
  bool otherFileSystem = false;
};

// A new regular file being written.
class ZYVO_INTERNAL OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // closes
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;

  explicit operator bool() const { return fd_ >= 0; }
  // Writes all bytes; false when the file system took them not all.
  bool Write(const void* bytes, std::size_t size);
  // False when the last data could not be written out.
  bool Close();

 private:
  friend class FolderHandle;
  explicit OutputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Why a file could not be created.
enum class CreateFailure {
  None,
  NameRefused,  // the file system does not take the name (too long, not valid)
  Other,        // a folder or link is there, no access, no space, ...
};

class ZYVO_INTERNAL FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;

  // An existing folder. The path's last step is not followed when it is a
  // link (the steps before it are: they are the caller's own); trailing "/"
  // are ignored. Empty when it is not a folder.
  static FolderHandle Open(const std::string& path);
  explicit operator bool() const { return fd_ >= 0; }

  // Every entry but "." and ".."; false when the folder cannot be read.
  bool List(std::vector<FolderEntry>& entries) const;
  // The subfolder, made when missing; empty when the name is taken by
  // anything but a folder (a link to a folder too) or cannot be made.
  FolderHandle MakeSubfolder(const std::string& name) const;
  FolderHandle OpenSubfolder(const std::string& name) const;
  // Creates the file, or empties an existing regular file of that name; an
  // entry of another kind (a link too) is left alone and the call fails.
  OutputFile CreateFile(const std::string& name, CreateFailure& failure) const;
  // Removes a file, link or other entry that is not a folder.
  bool RemoveEntry(const std::string& name) const;
  // Removes an empty subfolder.
  bool RemoveSubfolder(const std::string& name) const;
  // Whether entries can be made and removed here, and the owner's right to.
  bool Writable() const;
  bool MakeWritable() const;

 private:
  explicit FolderHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zyvo::files
