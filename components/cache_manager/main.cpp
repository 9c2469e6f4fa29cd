// MivoraCacheMgr: the product family's cache manager. Makes the endpoint
// "MivoraCacheMgr" / "MivoraCacheWind" (a second instance gives way to the
// one that holds it), takes registrations of cache folders, and deletes each
// folder once its process has ended. Ends on SIGTERM, and on its own once
// nothing is pending and no message came for a minute.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

#include "cache_manager.h"
#include "process/message_endpoint.h"
#include "zyvo/family_programs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kIdleLifetime = std::chrono::minutes(1);
// How often watches without a pidfd look at /proc.
constexpr auto kLookInterval = std::chrono::milliseconds(250);

int TermSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) return -1;
  return signalfd(-1, &signals, SFD_CLOEXEC);
}

int Milliseconds(Clock::duration d) {
  return static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::cerr << "usage: MivoraCacheMgr\n";
    return 2;
  }
  const int terminate = TermSignals();
  if (terminate < 0) return 1;

  std::unique_ptr<zyvo::process::MessageEndpoint> endpoint;
  switch (zyvo::process::MessageEndpoint::Create(zyvo::family::kCacheManagerClass,
                                                 zyvo::family::kCacheManagerTitle, &endpoint)) {
    case zyvo::process::MessageEndpoint::Status::Created: break;
    case zyvo::process::MessageEndpoint::Status::InUse: return 0;
    case zyvo::process::MessageEndpoint::Status::Failed:
      std::cerr << "MivoraCacheMgr: cannot make its endpoint in the runtime folder\n";
      return 1;
  }

  zyvo::cachemgr::CacheManager manager(zyvo::cachemgr::PendingFile(zyvo::cachemgr::PendingFile::DefaultPath()),
                                       zyvo::cachemgr::ProcessWatch::Mode::PreferPidfd);
  manager.Resume();
  manager.DeleteEnded();
  Clock::time_point lastMessage = Clock::now();

  for (;;) {
    const Clock::time_point now = Clock::now();
    if (!manager.HasPending() && now - lastMessage >= kIdleLifetime) return 0;
    std::vector<pollfd> watched = {{terminate, POLLIN, 0}, {endpoint->WaitHandle(), POLLIN, 0}};
    for (int pidfd : manager.WaitHandles()) watched.push_back({pidfd, POLLIN, 0});
    int timeout = manager.HasPending() ? -1 : Milliseconds(lastMessage + kIdleLifetime - now);
    if (manager.WatchesByLooking()) timeout = Milliseconds(kLookInterval);
    if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) return 1;

    if (watched[0].revents & POLLIN) return 0;
    if (watched[1].revents & POLLIN) {
      if (endpoint->ServeOne([&](const zyvo::process::CopyDataMessage& m) { return manager.Receive(m); }))
        lastMessage = Clock::now();
    }
    manager.DeleteEnded();
  }
}
