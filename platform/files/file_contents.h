// Copying a file's bytes and reading the start of a file.
#pragma once

#include <optional>
#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

// Copies every byte of the regular file at from over the file at to (created
// with mode 0600 when missing, emptied when it exists). The kernel moves the
// bytes (copy_file_range: no pass through this process's memory, and shared
// blocks where the file system has them); across file systems that do not
// allow that, they pass through a small buffer instead. False when either
// file cannot be opened or not every byte could be copied.
ZYVO_INTERNAL bool CopyFileContents(const std::string& from, const std::string& to);

// Up to count bytes from the start of the regular file at path (fewer, or
// none, when the file is shorter or cannot be read); nothing when there is no
// regular file there that can be opened for reading (a folder, say).
ZYVO_INTERNAL std::optional<std::string> ReadFileStart(const std::string& path, std::size_t count);

}  // namespace zyvo::files
