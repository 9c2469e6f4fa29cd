/*
 * Keeps a process-wide map, guarded by one mutex, from a localized library's handle to the
 * built-in module behind it. PutInFrontOf adds an entry or raises its use count, DropFromFrontOf
 * lowers the count and erases the entry at zero, and BuiltinBehind reads it.
 */
#include "resources/fallback_modules.h"

#include <map>
#include <mutex>

namespace zyvo::resources {
namespace {

struct Behind {
  HMODULE builtin;
  int uses;
};

// Never destroyed: a ResourceModule of a library may go after these would.
std::mutex& Lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::map<HMODULE, Behind>& Fronts() {
  static auto* fronts = new std::map<HMODULE, Behind>;
  return *fronts;
}

}  // namespace

void PutInFrontOf(HMODULE localized, HMODULE builtin) {
  std::lock_guard<std::mutex> guard(Lock());
  // try_emplace leaves an existing entry's count alone, so a second Put for the same library
  // raises uses from 1 to 2.
  const auto it = Fronts().try_emplace(localized, Behind{builtin, 0}).first;
  it->second.builtin = builtin;
  ++it->second.uses;
}

void DropFromFrontOf(HMODULE localized, HMODULE builtin) {
  std::lock_guard<std::mutex> guard(Lock());
  const auto it = Fronts().find(localized);
  if (it == Fronts().end() || it->second.builtin != builtin) return;
  if (--it->second.uses == 0) Fronts().erase(it);
}

HMODULE BuiltinBehind(HMODULE module) {
  std::lock_guard<std::mutex> guard(Lock());
  const auto it = Fronts().find(module);
  return it == Fronts().end() ? nullptr : it->second.builtin;
}

}  // namespace zyvo::resources
