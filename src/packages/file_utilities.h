// The file-system helpers of the package code. Paths are UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace mivora::packages {

// Something is at path and it is not a folder.
bool FileExists(const std::u16string& path);
bool FolderExists(const std::u16string& path);

// name below folder: one "/" between them, whether folder ends in one or
// not (below the root for an empty folder).
std::u16string JoinPath(const std::u16string& folder, std::u16string_view name);

// The parts of a path or URL as a path splitter gives them, "/" and "\"
// both separating steps: everything up to the last separator, with it
// ("http://host/a/" of "http://host/a/b.pkinfo"), and the last step without
// its extension ("b").
std::u16string_view DirectoryOf(std::u16string_view path);
std::u16string_view FileStemOf(std::u16string_view path);

// When folder exists, replaces it with the first of folder + start,
// folder + (start + 1), ... that does not exist as a folder (each number is
// appended to the unchanged text: Roads1, Roads2, never Roads12).
void MakeUniqueFolder(std::u16string& folder, int start);

// Removes the folder and everything below it; true when the folder is gone.
// Read-only entries are removed too. A symbolic link is removed itself and
// never followed, and a folder on which another file system is mounted is
// not entered: the deletion then fails and what lies there stays.
bool DeleteFolderTree(const std::u16string& folder);

}  // namespace mivora::packages
