/*
 * Each job runs on a new thread that sets a shared flag after the job returns, so enqueue can join
 * finished threads without waiting for busy ones.
 */
#include "portal/connection_threads.h"

namespace zyvo::portal {

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> fn) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([fn = std::move(fn), ended] {
    fn();
    *ended = true;
  });
  const std::lock_guard lock(mutex_);
  JoinEnded();
  workers_.push_back({std::move(thread), std::move(ended)});
}

void ConnectionThreads::JoinEnded() {
  for (auto worker = workers_.begin(); worker != workers_.end();) {
    if (!*worker->ended) {
      ++worker;
      continue;
    }
    worker->thread.join();
    worker = workers_.erase(worker);
  }
}

void ConnectionThreads::shutdown() {
  std::list<Worker> running;
  {
    const std::lock_guard lock(mutex_);
    // Joining happens outside the lock, and a second shutdown, such as the destructor's, finds an
    // empty list.
    running.swap(workers_);
  }
  for (Worker& worker : running) worker.thread.join();
}

}  // namespace zyvo::portal
