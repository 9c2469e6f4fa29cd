// The cache manager's work: registrations in, folders deleted once their
// process has ended, and the pending ones kept on disk in between.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pending_registrations.h"
#include "process/message_endpoint.h"
#include "process_watch.h"

namespace zyvo::cachemgr {

// The replies to a registration.
inline constexpr std::int64_t kAccepted = 1;
inline constexpr std::int64_t kRefused = 0;

class CacheManager {
 public:
  CacheManager(PendingFile file, ProcessWatch::Mode mode);

  // Takes up the registrations the file holds.
  void Resume();

  // One data-copy message. Accepted only from a process of this program's
  // own user (as the socket reports it), with the registration tag, a block
  // of the registration's size whose path field holds its terminator, a
  // process identifier above 0, and a path that is a folder deletion may
  // touch (folder_removal.h). An accepted registration is on disk before the
  // reply.
  std::int64_t Receive(const process::CopyDataMessage& message);

  // Deletes the folders whose processes have ended, and forgets them.
  void DeleteEnded();

  bool HasPending() const { return !pending_.empty(); }
  // The pidfds to wait on; WatchesByLooking() tells whether some watch must
  // also be asked again from time to time.
  std::vector<int> WaitHandles() const;
  bool WatchesByLooking() const;

 private:
  struct Watched {
    PendingRegistration registration;
    ProcessWatch watch;
  };
  void Save() const;

  PendingFile file_;
  ProcessWatch::Mode mode_;
  std::vector<Watched> pending_;
};

}  // namespace zyvo::cachemgr
