// What a path names, a folder's entry names, a file's bytes, and removing one
// entry by its path. Paths may end in
// "/"; a symbolic link is followed except where a function says otherwise.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::files {

// Something is there and it is not a folder.
ZYVO_INTERNAL bool IsFile(const std::string& path);
ZYVO_INTERNAL bool IsFolder(const std::string& path);
// A folder with at least one entry.
ZYVO_INTERNAL bool IsFilledFolder(const std::string& path);
// The path's last step is itself a symbolic link.
ZYVO_INTERNAL bool IsLink(const std::string& path);

// The names of a folder's entries but "." and "..", in no particular order;
// empty when it is no folder or cannot be read.
ZYVO_INTERNAL std::vector<std::string> FolderEntryNames(const std::string& path);

// Every byte of a file; nothing when it cannot be opened or read, or holds
// more than maxBytes (reading stops there, so a file that outside parties
// wrote cannot decide how much memory is taken).
ZYVO_INTERNAL std::optional<std::string> ReadWholeFile(const std::string& path,
                                                       std::size_t maxBytes = static_cast<std::size_t>(-1));

// Removes a file or a link itself (never what it points to); false when
// nothing was removed.
ZYVO_INTERNAL bool RemoveFile(const std::string& path);
// Removes an empty folder.
ZYVO_INTERNAL bool RemoveFolder(const std::string& path);

}  // namespace zyvo::files
