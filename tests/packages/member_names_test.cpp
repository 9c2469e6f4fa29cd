// The extraction's reading of member names: the refused names and the steps
// of the accepted ones.
#include "packages/member_names.h"

#include <gtest/gtest.h>

namespace mivora::packages {
namespace {

// Names are checked as plain strings in two stages, first whether a name is acceptable at all and
// then how it splits into folders and a file name. No archive or disk is involved.
TEST(MemberNames, NamesThatCouldLeaveTheTargetAreRefused) {
  // Two dots are refused only as a whole step, so x..y and ..z pass. A colon is refused after a
  // letter, as in a drive, but not after a digit.
  const std::pair<std::string, bool> cases[] = {
      {"a/b.txt", true},        {"a\\b.txt", true},        {"x..y/..z", true},   {"./a", true},
      {"1:x", true},            {"", false},               {std::string("a\0b", 3), false},
      {"..", false},            {"a/..", false},           {"a\\..\\b", false},  {"/a", false},
      {"//server/share", false}, {"\\\\server\\share", false}, {"\\a", false},   {"C:", false},
      {"c:x", false},           {"C:/x", false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafeMemberName(name), safe) << name;
}

TEST(MemberNames, StepsSplitOnBothSeparators) {
  struct Case {
    std::string name;
    std::vector<std::string> folders;
    std::string fileName;
  };
  // Empty steps and single dots are dropped. An empty file name means the name stands for a
  // folder.
  const Case cases[] = {
      {"a.txt", {}, "a.txt"},
      {"a/b\\c.txt", {"a", "b"}, "c.txt"},
      {"a//./b/", {"a", "b"}, ""},
      {"a/.", {"a"}, ""},
      {"a\\", {"a"}, ""},
  };
  for (const Case& c : cases) {
    const MemberPath path = SplitMemberName(c.name);
    EXPECT_EQ(path.folders, c.folders) << c.name;
    EXPECT_EQ(path.fileName, c.fileName) << c.name;
  }
}

}  // namespace
}  // namespace mivora::packages
