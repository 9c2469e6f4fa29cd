// Names of archive members as the extraction sees them: "/" and "\" both
// separate folders, and a name that could reach outside the folder it is
// extracted into is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mivora::packages {

// False for a name that is empty, holds a NUL, is absolute ("/x", "//x",
// "\\server\share\x"), begins with a drive ("C:x", "C:/x") or has a ".."
// step.
bool IsSafeMemberName(std::string_view name);

// The steps of a name, without empty and "." steps. A name that ends with a
// separator names a folder: every step is a folder and fileName is empty.
struct MemberPath {
  std::vector<std::string> folders;
  std::string fileName;
};
MemberPath SplitMemberName(std::string_view name);

}  // namespace mivora::packages
