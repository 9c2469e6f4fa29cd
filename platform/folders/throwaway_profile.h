// A throw-away profile for this process: a fresh folder that HOME, the XDG
// folders, TMPDIR, ZYVO_MACHINE_ROOT and, when asked for, ZYVO_COMMON_FILES
// point into. Child processes started meanwhile inherit it. When the object
// goes, the variables it changed get their old values back and the folder is
// removed (unless kept).
//
// Layout below root(): home/ (HOME), home/.config, home/.local/share,
// home/.cache, run/ (XDG_RUNTIME_DIR, mode 0700), machine/, tmp/ (TMPDIR) and
// common/.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "runtime/internal_api.h"

namespace zyvo::folders {

class ZYVO_INTERNAL ThrowawayProfile {
 public:
  enum class CommonFiles { OfThisBuild, OwnFolder };

  // The folder is made in the current TMPDIR (else /tmp), named prefix-XXXXXX.
  // ok() is false when it cannot be made; the environment is then unchanged.
  ThrowawayProfile(const std::string& prefix, CommonFiles common);
  ~ThrowawayProfile();
  ThrowawayProfile(const ThrowawayProfile&) = delete;
  ThrowawayProfile& operator=(const ThrowawayProfile&) = delete;

  bool ok() const { return !root_.empty(); }
  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Keep() { keep_ = true; }

  // Sets a variable until the profile goes.
  void Set(const std::string& name, const std::string& value);

 private:
  std::string root_;
  bool keep_ = false;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace zyvo::folders
