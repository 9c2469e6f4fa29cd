/*
 * Builds a ZIP archive in memory and writes it to a file in one go. For each member, a checksum is
 * computed, then a local header with the name and bytes is appended to one string, while the
 * matching directory entry is collected in a second string. The directory follows the last member,
 * and the end record, which says where the directory starts, closes the archive.
 */
#include "demo_package.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace mivora {
namespace {

// The table holds the effect of eight shift steps for each byte value and is built once, on the
// first call. Entry 128, for example, is shifted down to 1 in seven steps, and the eighth turns it
// into 0xEDB88320.
std::uint32_t Crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Little-endian fields.
void Put(std::string& out, std::uint32_t value, int bytes) {
  // The lowest byte goes first, so 0x04034B50 in 4 bytes becomes 50 4B 03 04.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool WriteStoredZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string archive, directory;
  for (const auto& [name, bytes] : members) {
    const std::uint32_t crc = Crc32(bytes), size = static_cast<std::uint32_t>(bytes.size());
    // Taken before the header is appended, so it points at the header's first byte. A first member
    // named "a" with 3 bytes gives the second one the offset 30 + 1 + 3 = 34.
    const std::uint32_t offset = static_cast<std::uint32_t>(archive.size());
    // Local header: version 1.0, no flags, stored, no time, the sizes.
    Put(archive, 0x04034B50u, 4);
    Put(archive, 10, 2), Put(archive, 0, 2), Put(archive, 0, 2), Put(archive, 0, 4);
    Put(archive, crc, 4), Put(archive, size, 4), Put(archive, size, 4);
    Put(archive, static_cast<std::uint32_t>(name.size()), 2), Put(archive, 0, 2);
    archive += name + bytes;
    // Its central directory entry.
    Put(directory, 0x02014B50u, 4);
    Put(directory, 10, 2), Put(directory, 10, 2), Put(directory, 0, 2), Put(directory, 0, 2), Put(directory, 0, 4);
    Put(directory, crc, 4), Put(directory, size, 4), Put(directory, size, 4);
    Put(directory, static_cast<std::uint32_t>(name.size()), 2), Put(directory, 0, 2), Put(directory, 0, 2);
    Put(directory, 0, 2), Put(directory, 0, 2), Put(directory, 0, 4), Put(directory, offset, 4);
    directory += name;
  }
  const std::uint32_t directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  // End of the central directory.
  Put(archive, 0x06054B50u, 4);
  Put(archive, 0, 2), Put(archive, 0, 2);
  Put(archive, static_cast<std::uint32_t>(members.size()), 2), Put(archive, static_cast<std::uint32_t>(members.size()), 2);
  Put(archive, static_cast<std::uint32_t>(directory.size()), 4), Put(archive, directoryOffset, 4), Put(archive, 0, 2);
  std::ofstream out(file, std::ios::binary);
  out << archive;
  // Flushing first brings out write errors that the buffer would still hide; a file that could not
  // be opened also ends here as false.
  return static_cast<bool>(out.flush());
}

}  // namespace mivora
