// A throw-away profile for one test: a fresh folder that HOME, the XDG
// folders, TMPDIR, ZYVO_MACHINE_ROOT and ZYVO_COMMON_FILES point into while
// the object lives. Child processes started meanwhile inherit it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zyvo::testing {

class TempProfile {
 public:
  TempProfile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zyvo-test-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    Set("HOME", root_ + "/home");
    Set("XDG_CONFIG_HOME", root_ + "/home/.config");
    Set("XDG_DATA_HOME", root_ + "/home/.local/share");
    Set("XDG_CACHE_HOME", root_ + "/home/.cache");
    Set("XDG_RUNTIME_DIR", root_ + "/run");
    Set("ZYVO_MACHINE_ROOT", root_ + "/machine");
    Set("ZYVO_COMMON_FILES", root_ + "/common");
    for (const char* dir : {"/home", "/run", "/machine", "/common", "/tmp"})
      std::filesystem::create_directories(root_ + dir);
    std::filesystem::permissions(root_ + "/run", std::filesystem::perms::owner_all);
    Set("TMPDIR", root_ + "/tmp");
  }
  ~TempProfile() {
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name.c_str(), old->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Sets a variable for the rest of the test; the old value comes back at the end.
  void Set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace zyvo::testing
