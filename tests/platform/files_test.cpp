// The files facility's questions by path and its gathered target file, on a
// throw-away folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "file_size_limit.h"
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

// Bytes that tell where in the stream they stand, so that a piece written
// twice, lost or out of order shows.
std::string StreamBytes(std::size_t from, std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = from + i;
    bytes[i] = static_cast<char>(at ^ (at >> 8) ^ (at >> 16));
  }
  return bytes;
}

// Appends of many sizes (single bytes, a download's reads, more than a
// piece at once), several times the writer's pieces in all, so that the
// caller also waits for the writer.
TEST_F(FilesTest, GatheredFileWritesExactlyWhatWasAppendedInOrder) {
  Write("target.bin", std::string(5'000'000, 'o'));
  const std::size_t sizes[] = {1, 1023, 1023, 7, 262'144, 65'536, 1, 700'001, 1023, 4096};
  std::string expected;
  {
    GatheredFile file(Path("target.bin"));
    ASSERT_TRUE(file.ok());
    for (int round = 0; round < 6; ++round) {
      for (const std::size_t size : sizes) {
        const std::string bytes = StreamBytes(expected.size(), size);
        file.Append(bytes.data(), bytes.size());
        expected += bytes;
      }
      if (round == 2) {
        file.Flush();
        EXPECT_EQ(Read("target.bin"), expected) << "Flush returns once everything so far is in the file";
      }
    }
    file.Append("tail", 4);
    expected += "tail";
  }
  EXPECT_EQ(Read("target.bin"), expected) << "the rest is written when the file goes";
}

// The target is a pipe that a reader drains slowly, so the writer is still
// busy when the caller flushes: Flush must not return before every byte is
// in the pipe (or read from it already). The reader holds still while the
// two are counted.
TEST_F(FilesTest, GatheredFileFlushWaitsForTheWriter) {
  using namespace std::chrono_literals;
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::atomic<std::size_t> drained{0};
  std::atomic<bool> stop{false}, hold{false}, held{false};
  std::thread drain([&] {
    std::vector<char> buffer(64 * 1024);
    while (!stop) {
      held = hold.load();
      if (!held) {
        const ssize_t n = read(reader, buffer.data(), buffer.size());
        if (n > 0) drained += static_cast<std::size_t>(n);
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  const std::string bytes(1 << 20, 'p');
  {
    GatheredFile file(Path("pipe"));
    EXPECT_TRUE(file.ok());
    file.Append(bytes.data(), bytes.size());
    file.Flush();
    hold = true;
    while (!held) std::this_thread::sleep_for(1ms);
    int inPipe = 0;
    EXPECT_EQ(ioctl(reader, FIONREAD, &inPipe), 0);
    EXPECT_EQ(static_cast<std::size_t>(inPipe) + drained, bytes.size());
    hold = false;
  }
  stop = true;
  drain.join();
  close(reader);
}

TEST_F(FilesTest, GatheredFileThatCannotBeMadeOrWrittenIsNotOk) {
  EXPECT_FALSE(GatheredFile(Path("no/such/folder/file")).ok());
  GatheredFile full("/dev/full");
  ASSERT_TRUE(full.ok());
  // Far more than the writer's pieces: the caller must not wait for a
  // writer that has failed.
  const std::string bytes(8 << 20, 'x');
  full.Append(bytes.data(), bytes.size());
  full.Flush();
  EXPECT_FALSE(full.ok()) << "a device without room refuses the write";
}

// The room runs out in the middle (a file size limit, as a full file system
// would): what is in the file is exactly the start of what was appended.
TEST_F(FilesTest, GatheredFileThatRunsOutOfRoomKeepsAnExactStart) {
  constexpr std::size_t kRoom = 3 << 19;  // 1.5 MiB: the limit falls inside one of the large writes
  const std::string bytes = StreamBytes(0, 3 * kRoom);
  bool okAfterFlush = true;
  {
    const zyvo::testing::FileSizeLimit limit(kRoom);
    ASSERT_TRUE(limit.ok());
    GatheredFile file(Path("limited.bin"));
    for (std::size_t at = 0; at < bytes.size(); at += 1023)
      file.Append(bytes.data() + at, std::min<std::size_t>(1023, bytes.size() - at));
    file.Flush();
    okAfterFlush = file.ok();
  }
  EXPECT_FALSE(okAfterFlush);
  EXPECT_EQ(Read("limited.bin"), bytes.substr(0, kRoom));
}

}  // namespace
}  // namespace zyvo::files
