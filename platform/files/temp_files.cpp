/*
 * Creates the file and picks its name in one step, inside a folder that is made on demand.
 */
#include "files/temp_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "folders/known_folders.h"

namespace zyvo::files {

std::string MakeTempFile(const std::string& prefix) {
  const std::string folder = folders::Temporary();
  if (!folders::EnsureFolder(folder, 0700)) return "";
  std::string name = folder + "/" + prefix + "XXXXXX.tmp";
  // The 4 is the length of ".tmp", which stays behind the X's that mkstemps replaces inside name.
  const int fd = mkstemps(name.data(), 4);  // mkstemps creates with mode 0600
  if (fd < 0) return "";
  close(fd);
  return name;
}

}  // namespace zyvo::files
