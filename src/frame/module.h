// The module object of the component library: the count of live objects and
// server locks that decides whether the library may be unloaded.
#pragma once

#include <atomic>

#include "zyvo/types.h"

namespace mivora::frame {

class Module {
 public:
  static Module& Instance();

  // Each live object and each server lock holds the module once.
  void Lock() { lockCount_.fetch_add(1, std::memory_order_relaxed); }
  void Unlock() { lockCount_.fetch_sub(1, std::memory_order_acq_rel); }
  LONG LockCount() const { return lockCount_.load(std::memory_order_acquire); }

 private:
  std::atomic<LONG> lockCount_{0};
};

// Holds the module for as long as it lives.
class ModuleLock {
 public:
  ModuleLock() { Module::Instance().Lock(); }
  ~ModuleLock() { Module::Instance().Unlock(); }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};

}  // namespace mivora::frame
