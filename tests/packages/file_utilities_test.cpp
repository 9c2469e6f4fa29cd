// The packages' file helpers on the real file system: unique folder names
// and the deletion of folder trees with read-only entries, links and mounts.
#include "packages/file_utilities.h"

#include <sys/mount.h>
#include <unistd.h>

#include "archive_tools.h"
#include "temp_profile.h"

namespace mivora::packages::testing {
namespace {

// Files, links and folders are set up with std::filesystem, a helper is called, and the disk is
// then mostly inspected with std::filesystem again, so the helpers are not judged by each other.
// The splitting and joining of paths is pure text work and is tested without the fixture. Where
// permissions or mounts are involved the order of steps matters: contents are written before
// access is taken away, and a mount is undone before the last deletion.
class FileUtilitiesTest : public ::testing::Test {
 protected:
  fs::path Work(const std::string& name) const { return fs::path(profile.Path("work")) / name; }
  static std::u16string Path16(const fs::path& path) { return zyvo::Utf8ToUtf16(path.string()); }
  zyvo::testing::TempProfile profile;
};

TEST_F(FileUtilitiesTest, FilesAndFolders) {
  WriteFile(Work("file.txt"), "x");
  fs::create_directories(Work("folder"));
  fs::create_symlink(Work("file.txt"), Work("file-link"));
  EXPECT_TRUE(FileExists(Path16(Work("file.txt"))));
  // A link to a file counts as a file, so the check follows links.
  EXPECT_TRUE(FileExists(Path16(Work("file-link"))));
  EXPECT_FALSE(FileExists(Path16(Work("folder"))));
  EXPECT_FALSE(FileExists(Path16(Work("missing"))));
  EXPECT_TRUE(FolderExists(Path16(Work("folder"))));
  EXPECT_TRUE(FolderExists(Path16(Work("folder/"))));
  EXPECT_FALSE(FolderExists(Path16(Work("file.txt"))));
  EXPECT_FALSE(FolderExists(u""));
}

TEST(PathParts, AsAPathSplitterGivesThem) {
  struct Case {
    std::u16string_view path, directory, stem;
  };
  // The directory keeps its final separator, and the last separator of either kind decides where
  // it ends. The stem stops at the last dot only, so city.v2.mpk gives city.v2, and a name that
  // starts with its only dot gives an empty stem.
  const Case cases[] = {
      {u"/data/roads.lpk", u"/data/", u"roads"},
      {u"http://host/infos/Roads 2010.pkinfo", u"http://host/infos/", u"Roads 2010"},
      {u"C:\\maps\\city.v2.mpk", u"C:\\maps\\", u"city.v2"},
      {u"mixed/a\\b.qpk", u"mixed/a\\", u"b"},
      {u"roads", u"", u"roads"},
      {u"/data/.lpk", u"/data/", u""},
      {u"/data/", u"/data/", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << zyvo::Utf16ToUtf8(std::u16string(c.path));
    EXPECT_EQ(FileStemOf(c.path), c.stem) << zyvo::Utf16ToUtf8(std::u16string(c.path));
  }
  // A slash is added only when the first part does not already end in one.
  EXPECT_EQ(JoinPath(u"/a", u"b"), u"/a/b");
  EXPECT_EQ(JoinPath(u"/a/", u"b/c"), u"/a/b/c");
  EXPECT_EQ(JoinPath(u"", u"bin/x.dll"), u"/bin/x.dll") << "below the root, never the working folder";
}

TEST_F(FileUtilitiesTest, UniqueFoldersAppendTheNumberToTheUnchangedName) {
  std::u16string free = Path16(Work("Roads"));
  MakeUniqueFolder(free, 1);
  EXPECT_EQ(free, Path16(Work("Roads"))) << "a free name stays";

  for (const char* taken : {"Roads", "Roads1", "Roads3"}) fs::create_directories(Work(taken));
  // Only folders make a name taken. Counting from 1, Roads and Roads1 exist as folders, but Roads2
  // is a file, so the search stops there.
  WriteFile(Work("Roads2"), "a file, not a folder");
  std::u16string folder = Path16(Work("Roads"));
  MakeUniqueFolder(folder, 1);
  EXPECT_EQ(folder, Path16(Work("Roads2")));
  folder = Path16(Work("Roads"));
  // Counting starts at the given number: Roads is taken, Roads3 is taken, Roads4 is free. The
  // number is added to the original name, not to the previous try.
  MakeUniqueFolder(folder, 3);
  EXPECT_EQ(folder, Path16(Work("Roads4")));
}

TEST_F(FileUtilitiesTest, TreesGoWithReadOnlyEntriesAndLinksRemovedThemselves) {
  WriteFile(Work("outside/kept.txt"), "kept");
  WriteFile(Work("tree/a.txt"), "a");
  WriteFile(Work("tree/locked/read-only.txt"), "r");
  fs::create_symlink(Work("outside"), Work("tree/folder-link"));
  fs::create_symlink(Work("outside/kept.txt"), Work("tree/locked/file-link"));
  fs::permissions(Work("tree/locked/read-only.txt"), fs::perms::owner_read);
  // The folder loses its write permission last, since its entries could not be created afterwards.
  // For a user other than root those entries cannot be removed either until the deletion gives
  // write permission back.
  fs::permissions(Work("tree/locked"), fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_TRUE(DeleteFolderTree(Path16(Work("tree/"))));
  EXPECT_FALSE(fs::exists(Work("tree")));
  EXPECT_EQ(ReadFile(Work("outside/kept.txt")), "kept");

  // A link given as the folder is removed, what it points to stays.
  fs::create_symlink(Work("outside"), Work("link-to-outside"));
  // With a trailing slash the system resolves the link to its target, so the slash has to go
  // before the path is examined or the outside folder would be taken for the tree.
  EXPECT_TRUE(DeleteFolderTree(Path16(Work("link-to-outside/"))));
  EXPECT_FALSE(fs::is_symlink(Work("link-to-outside")));
  EXPECT_EQ(ReadFile(Work("outside/kept.txt")), "kept");

  EXPECT_FALSE(DeleteFolderTree(Path16(Work("missing"))));
}

TEST_F(FileUtilitiesTest, AMountedFileSystemIsNotEntered) {
  WriteFile(Work("tree/a.txt"), "a");
  fs::create_directories(Work("tree/mounted"));
  // The mount is tried only as root, and when it succeeds the condition has already put the new
  // file system in place.
  if (geteuid() != 0 || mount("tmpfs", Work("tree/mounted").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mounting a file system needs root (and a system that allows it)";
  WriteFile(Work("tree/mounted/other.txt"), "on another file system");

  // The result is false because part of the tree remains. These two checks use EXPECT so that the
  // unmount below runs even when they fail.
  EXPECT_FALSE(DeleteFolderTree(Path16(Work("tree"))));
  EXPECT_EQ(ReadFile(Work("tree/mounted/other.txt")), "on another file system");
  // Unmounting discards the inner file and leaves an empty ordinary folder, which the next
  // deletion can remove.
  ASSERT_EQ(umount(Work("tree/mounted").c_str()), 0);
  EXPECT_TRUE(DeleteFolderTree(Path16(Work("tree"))));
}

}  // namespace
}  // namespace mivora::packages::testing
