// The files facility's questions by path and its gathered target file, on a
// throw-away folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "files/gathered_file.h"
#include "files/path_tests.h"
#include "temp_profile.h"

namespace zyvo::files {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return profile_.root() + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  zyvo::testing::TempProfile profile_;
};

TEST_F(FilesTest, WhatAPathNames) {
  Write("file.txt", "x");
  ASSERT_EQ(mkdir(Path("empty").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("filled").c_str(), 0700), 0);
  Write("filled/inside", "");
  ASSERT_EQ(symlink(Path("filled").c_str(), Path("link-to-folder").c_str()), 0);
  ASSERT_EQ(symlink(Path("file.txt").c_str(), Path("link-to-file").c_str()), 0);
  struct Case {
    std::string name;
    bool file, folder, filled;
  };
  for (const Case& c : {Case{"file.txt", true, false, false}, Case{"empty", false, true, false},
                        Case{"filled", false, true, true}, Case{"filled/", false, true, true},
                        Case{"link-to-folder", false, true, true}, Case{"link-to-file", true, false, false},
                        Case{"missing", false, false, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFile(Path(c.name)), c.file);
    EXPECT_EQ(IsFolder(Path(c.name)), c.folder);
    EXPECT_EQ(IsFilledFolder(Path(c.name)), c.filled);
  }
  EXPECT_FALSE(IsFile(""));
  EXPECT_FALSE(IsFilledFolder(""));
}

TEST_F(FilesTest, FolderEntryNamesLeaveOutTheDots) {
  ASSERT_EQ(mkdir(Path("f").c_str(), 0700), 0);
  Write("f/b", "");
  Write("f/.hidden", "");
  ASSERT_EQ(mkdir(Path("f/sub").c_str(), 0700), 0);
  std::vector<std::string> names = FolderEntryNames(Path("f"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "b", "sub"}));
  EXPECT_TRUE(FolderEntryNames(Path("f/b")).empty()) << "a file has no entries";
  EXPECT_TRUE(FolderEntryNames(Path("missing")).empty());
}

TEST_F(FilesTest, ReadWholeFileGivesEveryByte) {
  std::string bytes(100'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  Write("data.bin", bytes);
  Write("empty.bin", "");
  EXPECT_EQ(ReadWholeFile(Path("data.bin")), bytes);
  EXPECT_EQ(ReadWholeFile(Path("empty.bin")), std::string());
  EXPECT_EQ(ReadWholeFile(Path("data.bin"), bytes.size()), bytes) << "exactly the limit";
  EXPECT_FALSE(ReadWholeFile(Path("data.bin"), bytes.size() - 1)) << "one byte past it";
  EXPECT_FALSE(ReadWholeFile(Path("missing.bin")));
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  EXPECT_FALSE(ReadWholeFile(Path("folder"))) << "a folder cannot be read";
}

TEST_F(FilesTest, GatheredFileWritesEverythingAppendedAndEmptiesAnOldFile) {
  Write("target.bin", std::string(1'000'000, 'o'));
  std::string expected;
  {
    GatheredFile file(Path("target.bin"));
    ASSERT_TRUE(file.ok());
    for (int piece = 0; piece < 700; ++piece) {
      const std::string bytes(1023, static_cast<char>('a' + piece % 26));
      file.Append(bytes.data(), bytes.size());
      expected += bytes;
    }
    file.Flush();
    EXPECT_EQ(Read("target.bin"), expected) << "Flush puts everything so far into the file";
    file.Append("tail", 4);
    expected += "tail";
  }
  EXPECT_EQ(Read("target.bin"), expected) << "the rest is written when the file goes";
}

TEST_F(FilesTest, GatheredFileThatCannotBeMadeOrWrittenIsNotOk) {
  EXPECT_FALSE(GatheredFile(Path("no/such/folder/file")).ok());
  GatheredFile full("/dev/full");
  ASSERT_TRUE(full.ok());
  const std::string bytes(4096, 'x');
  full.Append(bytes.data(), bytes.size());
  full.Flush();
  EXPECT_FALSE(full.ok()) << "a device without room refuses the write";
}

}  // namespace
}  // namespace zyvo::files
