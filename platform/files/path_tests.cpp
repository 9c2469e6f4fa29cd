#include "files/path_tests.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zyvo::files {
namespace {

// "x/" would make the system look through a link x: a path's own entry is
// the one without the trailing "/".
std::string Entry(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool IsFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return !path.empty() && lstat(Entry(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool RemoveFile(const std::string& path) { return !path.empty() && unlink(Entry(path).c_str()) == 0; }

bool RemoveFolder(const std::string& path) { return !path.empty() && rmdir(Entry(path).c_str()) == 0; }

}  // namespace zyvo::files
