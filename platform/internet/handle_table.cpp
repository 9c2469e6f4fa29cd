/*
 * Maps numeric tokens to shared objects in one process-wide table under a single mutex. Adding an
 * object takes the next token and notes the parent's, which is how closing a handle finds its
 * descendants. Lookups hand out shared ownership, so an object in use on one thread outlives a
 * close on another.
 */
#include "internet/handle_table.h"

#include <unordered_map>
#include <vector>

#include "internet/http_request.h"
#include "internet/last_error.h"

namespace zyvo::internet {
namespace {

struct Entry {
  std::shared_ptr<InternetObject> object;
  HINTERNET parent;
};

struct HandleTable {
  // Guards both the map and lastToken.
  std::mutex mutex;
  std::unordered_map<HINTERNET, Entry> live;
  // Grows by 8 before each use: the first handle is 0x20008, the next 0x20010.
  std::uintptr_t lastToken = 0x20000;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;  // outlives static destructors of callers
  return *table;
}

}  // namespace

HINTERNET AddHandle(std::shared_ptr<InternetObject> object, HINTERNET parent) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.lastToken += 8;
  const auto handle = reinterpret_cast<HINTERNET>(table.lastToken);
  table.live.emplace(handle, Entry{std::move(object), parent});
  return handle;
}

bool CloseHandleTree(HINTERNET handle) {
  std::vector<std::shared_ptr<InternetObject>> closed;  // destroyed after the lock is released
  HandleTable& table = Handles();
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!table.live.contains(handle)) return false;
    std::vector<HINTERNET> pending{handle};
    // Walks down from the closed handle. With a session 0x20008, its connection 0x20010 and a
    // request 0x20018 on that, each round queues the children of one handle and then removes it.
    // Children are matched by token, so the parent's entry need not exist any more.
    while (!pending.empty()) {
      const HINTERNET next = pending.back();
      pending.pop_back();
      for (const auto& [child, entry] : table.live)
        if (entry.parent == next) pending.push_back(child);
      const auto found = table.live.find(next);
      closed.push_back(std::move(found->second.object));
      table.live.erase(found);
    }
  }
  return true;
}

std::shared_ptr<InternetObject> LookUpObject(HINTERNET handle) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.live.find(handle);
  if (found == table.live.end()) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second.object;
}

template <typename T>
std::shared_ptr<T> LookUpHandle(HINTERNET handle) {
  std::shared_ptr<InternetObject> object = LookUpObject(handle);
  if (!object) return nullptr;
  // The kind must be compared first, because the static cast below checks nothing.
  if (object->kind != T::kKind) {
    Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(std::move(object));
}

// The template's body is visible only here, so a new kind of handle needs its own line or its
// callers will not link.
template std::shared_ptr<Session> LookUpHandle<Session>(HINTERNET);
template std::shared_ptr<Connection> LookUpHandle<Connection>(HINTERNET);
template std::shared_ptr<HttpRequest> LookUpHandle<HttpRequest>(HINTERNET);

}  // namespace zyvo::internet
