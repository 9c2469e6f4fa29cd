// What a path names, and removing one entry by its path. Paths may end in
// "/"; a symbolic link is followed except where a function says otherwise.
#pragma once

#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

// Something is there and it is not a folder.
ZYVO_INTERNAL bool IsFile(const std::string& path);
ZYVO_INTERNAL bool IsFolder(const std::string& path);
// The path's last step is itself a symbolic link.
ZYVO_INTERNAL bool IsLink(const std::string& path);

// Removes a file or a link itself (never what it points to); false when
// nothing was removed.
ZYVO_INTERNAL bool RemoveFile(const std::string& path);
// Removes an empty folder.
ZYVO_INTERNAL bool RemoveFolder(const std::string& path);

}  // namespace zyvo::files
