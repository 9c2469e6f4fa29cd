// Writing the emulator's files: certificates, the service address list, the
// speed test resource and the program's ready file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zyvo::portal {

// Writes `content` to `path` (replacing it) with the given permission bits.
// False, with the reason in `error`, when it cannot.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view content, std::string& error,
                    std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);

// Writes a sibling file first and renames it into place, so that a reader
// polling for `path` sees either nothing or the whole content.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string& error);

}  // namespace zyvo::portal
