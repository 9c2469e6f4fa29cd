/*
 * Builds a private folder tree under the temporary directory, points the process environment into
 * it, and deletes the tree when the object goes. root_ links the two halves: it stays empty when
 * mkdtemp fails, so the environment is left untouched and the destructor has nothing to remove.
 */
#include "throwaway_profile.h"

#include <cstdlib>
#include <filesystem>

namespace mivora {

ThrowawayProfile::ThrowawayProfile() {
  // TMPDIR is read here before it is replaced below; unset and empty both fall back to /tmp.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mivora-demo-XXXXXX";
  // mkdtemp overwrites the six X in place, so pattern then holds the real folder name.
  if (!mkdtemp(pattern.data())) return;
  root_ = pattern;
  std::error_code ec;
  for (const char* dir : {"/home/.config", "/home/.local/share", "/home/.cache", "/run", "/machine", "/tmp"})
    std::filesystem::create_directories(root_ + dir, ec);
  // XDG_RUNTIME_DIR has to be accessible to its owner alone.
  std::filesystem::permissions(root_ + "/run", std::filesystem::perms::owner_all, ec);
  setenv("HOME", (root_ + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ + "/home/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
  setenv("ZYVO_MACHINE_ROOT", (root_ + "/machine").c_str(), 1);
  setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
}

ThrowawayProfile::~ThrowawayProfile() {
  if (root_.empty() || keep_) return;
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace mivora
