// The demo's sample package: a ZIP archive of stored members, as any ZIP
// tool would write it, so that the tour needs no archiver of its own.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace mivora {

// Writes the members (name with "/" between folders, bytes) to file; false
// when it cannot be written.
bool WriteStoredZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace mivora
