/*
 * Computes folder paths anew on each call, so a changed environment variable shows at the next
 * one. Env treats an empty variable like an unset one, and EnvOr adds a fallback. UserRuntime also
 * creates its fallback folder; the other lookups only return a path.
 */
#include "folders/known_folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace zyvo::folders {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : "";
}

std::string Home() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // Without HOME, the user database answers for the real user ID.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string EnvOr(const char* name, const std::string& fallback) {
  std::string value = Env(name);
  return value.empty() ? fallback : value;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty.
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from user-dirs.dirs.
std::string DocumentsFromUserDirs() {
  std::ifstream in(UserConfig() + "/user-dirs.dirs");
  const std::string prefix = "XDG_DOCUMENTS_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 matches only at the line's start, so a commented-out entry is passed
    // over.
    if (line.rfind(prefix, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // The 5 is the length of "$HOME": with HOME=/home/u, "$HOME/Docs" becomes "/home/u/Docs".
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return "";
}

}  // namespace

std::string UserConfig() { return EnvOr("XDG_CONFIG_HOME", Home() + "/.config"); }
std::string UserData() { return EnvOr("XDG_DATA_HOME", Home() + "/.local/share"); }
std::string UserCache() { return EnvOr("XDG_CACHE_HOME", Home() + "/.cache"); }
std::string Temporary() { return EnvOr("TMPDIR", "/tmp"); }
std::string MachineRoot() { return EnvOr("ZYVO_MACHINE_ROOT", "/var/lib/zyvo"); }

std::string UserRuntime() {
  std::string dir = Env("XDG_RUNTIME_DIR");
  if (!dir.empty()) return dir;
  dir = Temporary() + "/zyvo-runtime-" + std::to_string(getuid());
  EnsureFolder(dir, 0700);
  return dir;
}

std::string Documents() {
  std::string dir = DocumentsFromUserDirs();
  return dir.empty() ? Home() + "/Documents" : dir;
}

std::string RuntimeLibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&RuntimeLibraryFolder), &info) && info.dli_fname) {
    char resolved[4096];
    // Resolving links first gives the folder of the library file itself, not of a link to it.
    if (realpath(info.dli_fname, resolved)) return ParentOf(resolved);
  }
  return ".";
}

std::string CommonFiles() {
  std::string dir = Env("ZYVO_COMMON_FILES");
  if (!dir.empty()) return dir;
  return ParentOf(RuntimeLibraryFolder()) + "/common";
}

bool EnsureFolder(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = ParentOf(path);
  // The recursion makes the outermost missing parent first; it stops at a folder that exists or at
  // a path that is its own parent, such as "/".
  if (parent != path && !EnsureFolder(parent, 0755 | mode)) return false;
  // Another process may create the folder after the stat above, so EEXIST counts as success if a
  // second stat finds a folder.
  if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return false;
}

bool EnsurePrivateFolder(const std::string& path) {
  // A trailing "/" would make lstat follow a link.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!EnsureFolder(folder, 0700)) return false;
  struct stat st{};
  // The mask 022 covers the write bits of group and others: 0755 passes, 0775 does not.
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

}  // namespace zyvo::folders
