// Files of varied bytes for the emulator's site: the update site's installers,
// the demo's samples. The same size always gives the same bytes.
#pragma once

#include <cstddef>
#include <filesystem>

namespace zyvo::portal {

// Writes size varied bytes to file, making its folders.
void WriteSampleFile(const std::filesystem::path& file, std::size_t size);

}  // namespace zyvo::portal
