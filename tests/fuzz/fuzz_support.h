// What the fuzz targets share: the check of a rule, the readings of raw bytes
// as text, and a throw-away folder for targets that read files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace mivora::fuzz {

// A broken rule aborts, so that libFuzzer keeps the input and the plain
// driver fails its test.
inline void Require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
  std::abort();
}

// One character per byte, as a saved reply or a script file is read.
inline std::u16string BytesAsChars(const std::uint8_t* data, std::size_t size) {
  return std::u16string(data, data + size);
}

// The bytes as UTF-16 code units (an odd last byte is left out).
inline std::u16string BytesAsUnits(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
  return units;
}

// A folder of this process below the temporary folder, made on first use and
// removed when the process ends.
class ScratchFolder {
 public:
  static const std::filesystem::path& Path() {
    static const ScratchFolder folder;
    return folder.path_;
  }

  // Empties the folder, for the next input.
  static void Clear() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Path(), error))
      std::filesystem::remove_all(entry.path(), error);
  }

 private:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zyvo-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }

  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(static_cast<bool>(out), "the input can be written to a file");
}

}  // namespace mivora::fuzz
