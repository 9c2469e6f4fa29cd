/*
 * Stages the text under the path plus ".new", in the same folder, so that the rename stays within
 * one directory.
 */
#include "files/replace_file.h"

#include <cstdio>
#include <fstream>

namespace zyvo::files {

bool ReplaceFile(const std::string& path, const std::string& text) {
  const std::string staged = path + ".new";
  {
    std::ofstream out(staged, std::ios::trunc);
    out << text;
    // Buffered text may fail to be written only here, so this is checked before the old file is
    // replaced.
    if (!out.flush()) {
      std::remove(staged.c_str());
      return false;
    }
  }
  if (std::rename(staged.c_str(), path.c_str()) == 0) return true;
  std::remove(staged.c_str());
  return false;
}

}  // namespace zyvo::files
