// Copying a file's bytes in the kernel (and through a buffer between file
// systems it cannot copy between), and reading the start of a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "files/file_contents.h"
#include "temp_profile.h"

namespace {

namespace fs = std::filesystem;
using zyvo::files::CopyFileContents;
using zyvo::files::ReadFileStart;

// Checks that a copy replaces the target's whole contents, within one file system and, where
// possible, across two, and that the start of a file can be read even when the file is shorter
// than asked. Varied draws its bytes from a fixed seed, so each run copies the same data. Write
// makes the parent folders it needs, and Read returns the whole file for comparison.
std::string Varied(std::size_t size) {
  std::string bytes(size, '\0');
  std::mt19937 random(9);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}
void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileContents, CopiesEveryByteOverTheTarget) {
  zyvo::testing::TempProfile profile;
  const fs::path work = profile.Path("work");
  const std::string bytes = Varied(5 << 20);
  Write(work / "source.bin", bytes);
  // At 7 MiB this is 2 MiB longer than the source, so a target that is not cut to size would show
  // a leftover tail.
  Write(work / "longer.bin", Varied(7 << 20));
  // The memory file system is another one than the profile's, where the
  // machine has one.
  const fs::path other = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") / ("zyvo-copy-" + std::to_string(getpid()))
                                                      : work / "other";
  // The process id in the name keeps parallel runs apart in /dev/shm, which lies outside the
  // profile and so is removed explicitly at the end.
  fs::create_directories(other);

  struct Case {
    fs::path from, to;
  };
  // Order matters: the last case reads across.bin, which the third one writes.
  for (const Case& c : {Case{work / "source.bin", work / "new.bin"}, Case{work / "source.bin", work / "longer.bin"},
                        Case{work / "source.bin", other / "across.bin"}, Case{other / "across.bin", work / "back.bin"}}) {
    SCOPED_TRACE(c.from.string() + " to " + c.to.string());
    ASSERT_TRUE(CopyFileContents(c.from, c.to));
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
    EXPECT_TRUE(Read(c.to) == bytes) << "not the same bytes";
  }
  EXPECT_EQ(fs::status(work / "new.bin").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // new.bin still holds 5 MiB from the first case, so size 0 proves that an empty source empties
  // its target.
  Write(work / "empty.bin", "");
  EXPECT_TRUE(CopyFileContents(work / "empty.bin", work / "new.bin"));
  EXPECT_EQ(fs::file_size(work / "new.bin"), 0u);

  EXPECT_FALSE(CopyFileContents(work / "missing.bin", work / "x.bin"));
  EXPECT_FALSE(fs::exists(work / "x.bin")) << "no target without a source";
  EXPECT_FALSE(CopyFileContents(work, work / "x.bin")) << "a folder is no file";
  EXPECT_FALSE(CopyFileContents(work / "source.bin", work / "missing/x.bin"));
  fs::remove_all(other);
}

TEST(FileContents, TheStartOfAFile) {
  zyvo::testing::TempProfile profile;
  const fs::path work = profile.Path("work");
  Write(work / "zip.lpk", "PK\x03\x04 and more");
  Write(work / "one.lpk", "P");
  Write(work / "empty.lpk", "");
  // The count is an upper limit: a short file gives what it has, and an empty one gives an empty
  // string, distinct from nullopt.
  EXPECT_EQ(ReadFileStart(work / "zip.lpk", 2), "PK");
  EXPECT_EQ(ReadFileStart(work / "one.lpk", 2), "P");
  EXPECT_EQ(ReadFileStart(work / "empty.lpk", 2), "");
  EXPECT_EQ(ReadFileStart(work, 2), std::nullopt) << "a folder is not opened as a file";
  EXPECT_EQ(ReadFileStart(work / "missing.lpk", 2), std::nullopt);
}

}  // namespace
