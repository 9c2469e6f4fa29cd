// The emulator's task queue: every connection on a thread of its own, so
// that clients that are slow to send their requests (or throttled and
// delayed answers) hold no worker that other clients wait for.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace zyvo::portal {

class ConnectionThreads final : public httplib::TaskQueue {
 public:
  ConnectionThreads() = default;
  ~ConnectionThreads() override;
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  // Starts fn on a new thread; threads that have ended are joined first.
  void enqueue(std::function<void()> fn) override;
  // Waits until every connection's thread has ended.
  void shutdown() override;

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  void JoinEnded();  // under mutex_

  std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace zyvo::portal
