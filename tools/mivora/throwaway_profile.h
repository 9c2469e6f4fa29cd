// A throw-away profile for this process: a fresh folder that HOME, the XDG
// folders, TMPDIR, ZYVO_MACHINE_ROOT and ZYVO_COMMON_FILES point into, removed
// again when the object goes (unless kept).
#pragma once

#include <string>

namespace mivora {

class ThrowawayProfile {
 public:
  // Creates the folders and points the environment at them; the shared program
  // files stay those of this build unless ZYVO_COMMON_FILES is already set.
  ThrowawayProfile();
  ~ThrowawayProfile();
  ThrowawayProfile(const ThrowawayProfile&) = delete;
  ThrowawayProfile& operator=(const ThrowawayProfile&) = delete;

  bool ok() const { return !root_.empty(); }
  const std::string& root() const { return root_; }
  void Keep() { keep_ = true; }

 private:
  std::string root_;
  bool keep_ = false;
};

}  // namespace mivora
