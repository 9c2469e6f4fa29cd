/*
 * Wraps a folder's descriptor and does its work with the *at system calls, each relative to that
 * descriptor. Opening or making a subfolder yields another handle, from which a walk goes one
 * level deeper; creating a file yields an OutputFile that owns its own descriptor. Both types are
 * moved, not copied, and -1 marks an empty one.
 */
#include "files/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/descriptor.h"

namespace zyvo::files {
namespace {

// O_NOFOLLOW together with O_DIRECTORY makes the open fail on a link, even one that leads to a
// folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// With "x/" the system would resolve a link x in spite of O_NOFOLLOW. A lone "/" stays, since it
// is the root itself.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

}  // namespace

OutputFile::~OutputFile() { Close(); }

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// The descriptor held before goes to other and is closed when other is closed or destroyed.
OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  std::swap(fd_, other.fd_);
  return *this;
}

bool OutputFile::Write(const void* bytes, std::size_t size) { return WriteAll(fd_, bytes, size); }

bool OutputFile::Close() {
  // Closing an empty or already closed file counts as success, so the destructor may call this
  // after an explicit Close.
  if (fd_ < 0) return true;
  return close(std::exchange(fd_, -1)) == 0;
}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  std::swap(fd_, other.fd_);
  return *this;
}

FolderHandle FolderHandle::Open(const std::string& path) {
  return FolderHandle(open(WithoutTrailingSlashes(path).c_str(), kFolderFlags));
}

bool FolderHandle::List(std::vector<FolderEntry>& entries) const {
  entries.clear();
  if (fd_ < 0) return false;
  struct stat own {};
  if (fstat(fd_, &own) != 0) return false;
  // The listing reads through a handle of its own, so this one keeps its position.
  const int listed = openat(fd_, ".", kFolderFlags);
  if (listed < 0) return false;
  // On success the stream owns listed, and closedir closes it; only when this fails must it be
  // closed by hand.
  DIR* folder = fdopendir(listed);
  if (!folder) {
    close(listed);
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    // A device number unlike this folder's own shows a mount point.
    entries.push_back({name, KindOf(info.st_mode), S_ISDIR(info.st_mode) && info.st_dev != own.st_dev});
    errno = 0;
  }
  const bool complete = errno == 0;
  closedir(folder);
  return complete;
}

FolderHandle FolderHandle::MakeSubfolder(const std::string& name) const {
  if (fd_ < 0) return FolderHandle();
  // An existing name is no failure yet: OpenSubfolder then accepts a folder and turns down
  // anything else.
  if (mkdirat(fd_, name.c_str(), 0777) != 0 && errno != EEXIST) return FolderHandle();
  return OpenSubfolder(name);
}

FolderHandle FolderHandle::OpenSubfolder(const std::string& name) const {
  if (fd_ < 0) return FolderHandle();
  return FolderHandle(openat(fd_, name.c_str(), kFolderFlags));
}

OutputFile FolderHandle::CreateFile(const std::string& name, CreateFailure& failure) const {
  // Set first, so that each early return below reports Other unless it says something more exact.
  failure = CreateFailure::Other;
  if (fd_ < 0) return OutputFile();
  const int fd = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ENAMETOOLONG || errno == EILSEQ || errno == EINVAL) failure = CreateFailure::NameRefused;
    return OutputFile();
  }
  // A device or pipe planted under the name is not written to (O_NONBLOCK
  // keeps a pipe without reader from blocking the open).
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return OutputFile();
  }
  failure = CreateFailure::None;
  return OutputFile(fd);
}

bool FolderHandle::RemoveEntry(const std::string& name) const {
  // Without AT_REMOVEDIR, unlinkat refuses a folder and removes a link itself.
  return fd_ >= 0 && unlinkat(fd_, name.c_str(), 0) == 0;
}

bool FolderHandle::RemoveSubfolder(const std::string& name) const {
  return fd_ >= 0 && unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0;
}

bool FolderHandle::Writable() const {
  struct stat info {};
  return fd_ >= 0 && fstat(fd_, &info) == 0 && (info.st_mode & S_IWUSR);
}

bool FolderHandle::MakeWritable() const {
  struct stat info {};
  // The mask drops the file type bits and keeps the permissions: 040555 becomes 0555, then 0755
  // with the owner's write bit.
  return fd_ >= 0 && fstat(fd_, &info) == 0 && fchmod(fd_, (info.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace zyvo::files
