/*
 * Converts UTF-16 paths to UTF-8 for the file-system calls, and joins or cuts paths as plain text
 * without looking at the disk. Deletion goes depth first: DeleteFolderTree opens the top folder,
 * EmptyFolder clears it through its handle and calls itself for each subfolder, and a folder is
 * removed only after its entries. The first failure stops the work, and what was removed by then
 * stays removed.
 */
#include "packages/file_utilities.h"

#include <vector>

#include "files/folder_handle.h"
#include "files/path_tests.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

using zyvo::files::EntryKind;
using zyvo::files::FolderEntry;
using zyvo::files::FolderHandle;

// Removes the folder's entries. On this platform an entry's own read-only
// mode does not keep it from being removed, the folder's does: a read-only
// folder is made writable first.
bool EmptyFolder(const FolderHandle& folder) {
  std::vector<FolderEntry> entries;
  if (!folder.List(entries)) return false;
  if (!entries.empty() && !folder.Writable() && !folder.MakeWritable()) return false;
  for (const FolderEntry& entry : entries) {
    if (entry.kind != EntryKind::Folder) {
      if (!folder.RemoveEntry(entry.name)) return false;
      continue;
    }
    // Tested before the subfolder is opened; entries listed ahead of it are already gone by then.
    if (entry.otherFileSystem) return false;
    const FolderHandle subfolder = folder.OpenSubfolder(entry.name);
    if (!subfolder || !EmptyFolder(subfolder) || !folder.RemoveSubfolder(entry.name)) return false;
  }
  return true;
}

}  // namespace

bool FileExists(const std::u16string& path) { return zyvo::files::IsFile(zyvo::Utf16ToUtf8(path)); }

bool FolderExists(const std::u16string& path) { return zyvo::files::IsFolder(zyvo::Utf16ToUtf8(path)); }

std::u16string JoinPath(const std::u16string& folder, std::u16string_view name) {
  if (!folder.empty() && folder.back() == u'/') return folder + std::u16string(name);
  return folder + u"/" + std::u16string(name);
}

std::u16string_view DirectoryOf(std::u16string_view path) {
  const std::size_t step = path.find_last_of(u"/\\");
  return step == std::u16string_view::npos ? std::u16string_view() : path.substr(0, step + 1);
}

std::u16string_view FileStemOf(std::u16string_view path) {
  const std::u16string_view last = path.substr(DirectoryOf(path).size());
  // Only the last dot counts: "a.tar.gz" gives "a.tar" and ".profile" an empty stem. Without a
  // dot, rfind returns npos and the whole step is kept.
  return last.substr(0, last.rfind(u'.'));
}

void MakeUniqueFolder(std::u16string& folder, int start) {
  if (!FolderExists(folder)) return;
  // Wider than start, so counting past the largest int does not overflow.
  for (long long number = start;; ++number) {
    std::u16string candidate = folder + zyvo::Utf8ToUtf16(std::to_string(number));
    if (!FolderExists(candidate)) {
      folder = std::move(candidate);
      return;
    }
  }
}

bool DeleteFolderTree(const std::u16string& folder) {
  const std::string path = zyvo::Utf16ToUtf8(folder);
  if (zyvo::files::IsLink(path)) return zyvo::files::RemoveFile(path);
  const FolderHandle handle = FolderHandle::Open(path);
  return handle && EmptyFolder(handle) && zyvo::files::RemoveFolder(path);
}

}  // namespace mivora::packages
