// The registrations not yet carried out, kept in a file of the cache
// manager's own so that a restart, or a crash, loses none.
//
// The file is $XDG_DATA_HOME/zyvo/MivoraCacheMgr.pending (mode 0600 in a
// folder of mode 0700), one registration a line:
//   PID START-TIME BOOT-ID FOLDER-AS-HEX
// It is replaced as a whole on every change (written beside, then renamed),
// and never read or written through a symbolic link.
#pragma once

#include <string>
#include <vector>

#include "process_watch.h"

namespace zyvo::cachemgr {

struct PendingRegistration {
  std::string folder;  // UTF-8
  ProcessIdentity process;
};

class PendingFile {
 public:
  explicit PendingFile(std::string path) : path_(std::move(path)) {}
  static std::string DefaultPath();

  const std::string& path() const { return path_; }
  // The registrations in the file; lines that cannot be read are skipped, and
  // a missing file holds none.
  std::vector<PendingRegistration> Load() const;
  bool Save(const std::vector<PendingRegistration>& registrations) const;

 private:
  std::string path_;
};

}  // namespace zyvo::cachemgr
