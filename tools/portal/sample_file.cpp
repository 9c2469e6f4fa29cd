/*
 * Fills a file, replacing any old contents, with the low byte of each number from a generator
 * seeded by the size alone.
 */
#include "portal/sample_file.h"

#include <fstream>
#include <random>

namespace zyvo::portal {

void WriteSampleFile(const std::filesystem::path& file, std::size_t size) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  std::mt19937 random(static_cast<unsigned>(size));
  for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(random()));
}

}  // namespace zyvo::portal
