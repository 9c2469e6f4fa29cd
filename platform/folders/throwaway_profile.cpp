/*
 * Builds a folder tree under a fresh root and points the process's environment into it through
 * Set, which remembers the old values for the destructor. If mkdtemp fails, the root stays empty
 * and the constructor leaves before it touches a variable.
 */
#include "folders/throwaway_profile.h"

#include <cstdlib>
#include <filesystem>

namespace zyvo::folders {

ThrowawayProfile::ThrowawayProfile(const std::string& prefix, CommonFiles common) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return;
  root_ = pattern;
  std::error_code ec;
  for (const char* dir : {"/home/.config", "/home/.local/share", "/home/.cache", "/run", "/machine", "/common", "/tmp"})
    std::filesystem::create_directories(root_ + dir, ec);
  std::filesystem::permissions(root_ + "/run", std::filesystem::perms::owner_all, ec);
  Set("HOME", root_ + "/home");
  Set("XDG_CONFIG_HOME", root_ + "/home/.config");
  Set("XDG_DATA_HOME", root_ + "/home/.local/share");
  Set("XDG_CACHE_HOME", root_ + "/home/.cache");
  Set("XDG_RUNTIME_DIR", root_ + "/run");
  Set("ZYVO_MACHINE_ROOT", root_ + "/machine");
  if (common == CommonFiles::OwnFolder) Set("ZYVO_COMMON_FILES", root_ + "/common");
  Set("TMPDIR", root_ + "/tmp");
}

ThrowawayProfile::~ThrowawayProfile() {
  // Restoring comes before the test of keep_, so that a kept folder still gives the environment
  // back.
  for (const auto& [name, old] : saved_) {
    if (old) setenv(name.c_str(), old->c_str(), 1);
    else unsetenv(name.c_str());
  }
  if (root_.empty() || keep_) return;
  std::error_code ec;
  // A test may have left a folder without write permission behind.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(root_, ec);
}

void ThrowawayProfile::Set(const std::string& name, const std::string& value) {
  // Only the first Set of a name saves the old value; a second one would otherwise save the
  // profile's own value as the one to restore.
  if (!saved_.count(name)) {
    const char* old = std::getenv(name.c_str());
    // nullopt marks a variable that was unset, which the destructor removes instead of setting it
    // to an empty string.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace zyvo::folders
