// A folder of the caller's own in a place others may write to: made private,
// refused when anyone else could plant entries in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "folders/known_folders.h"
#include "temp_profile.h"

namespace {

namespace fs = std::filesystem;
using zyvo::folders::EnsurePrivateFolder;

TEST(PrivateFolder, MadeForTheCallerAloneAndRefusedWhenOthersCouldWriteIt) {
  zyvo::testing::TempProfile profile;
  const fs::path shared = profile.Path("shared");
  fs::create_directories(shared);
  // Set after creation because the umask trims the mode of a new directory, while this call sets
  // it exactly.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);  // like /tmp

  EXPECT_TRUE(EnsurePrivateFolder((shared / "mine").string()));
  // The mask covers the nine read, write and execute bits, so this demands mode 0700 and ignores
  // the sticky bit.
  EXPECT_EQ(fs::status(shared / "mine").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(EnsurePrivateFolder((shared / "mine/").string())) << "once made, it is taken as it is";

  fs::create_directory(shared / "readable");
  // Mode 0741: group and others hold some rights, but neither has the write bit.
  fs::permissions(shared / "readable", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  EXPECT_TRUE(EnsurePrivateFolder((shared / "readable").string())) << "others may read, not write";

  fs::create_directory(shared / "open");
  fs::permissions(shared / "open", fs::perms::all);
  EXPECT_FALSE(EnsurePrivateFolder((shared / "open").string()));
  fs::create_directory(shared / "group");
  // Mode 0730: the group's write bit alone is enough for a refusal, with nothing granted to
  // others.
  fs::permissions(shared / "group", fs::perms::owner_all | fs::perms::group_write | fs::perms::group_exec);
  EXPECT_FALSE(EnsurePrivateFolder((shared / "group").string()));

  fs::create_directory_symlink(shared / "mine", shared / "link");
  EXPECT_FALSE(EnsurePrivateFolder((shared / "link").string())) << "a link to a private folder is not one";
  // A trailing slash makes path lookup follow the link to its target, so this spelling needs its
  // own check.
  EXPECT_FALSE(EnsurePrivateFolder((shared / "link/").string()));
  std::ofstream(shared / "file") << "x";
  EXPECT_FALSE(EnsurePrivateFolder((shared / "file").string()));

  // Giving a folder away needs root. Its mode is 0700, which leaves the owner as the only reason
  // to refuse.
  if (geteuid() == 0) {
    fs::create_directory(shared / "theirs");
    fs::permissions(shared / "theirs", fs::perms::owner_all);
    ASSERT_EQ(chown((shared / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(EnsurePrivateFolder((shared / "theirs").string())) << "another user's folder";
  }
}

}  // namespace
