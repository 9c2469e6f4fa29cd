#include "registry/hive_cache.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include "folders/known_folders.h"
#include "registry/write_faults.h"

namespace zyvo::registry {
namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;

struct HiveSlot {
  std::mutex mutex;
  std::string path;
  pid_t owner = 0;
  std::unique_ptr<HiveDatabase> db;
};

HiveSlot& SlotFor(HiveKind kind) {
  static HiveSlot user;
  static HiveSlot machine;
  return kind == HiveKind::User ? user : machine;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Makes the slot's connection fit the current process and hive path; null
// when the hive does not exist and only a read is wanted.
HiveDatabase* Connect(HiveSlot& slot, const std::string& path, HiveKind kind, HiveAccess access) {
  if (slot.owner != getpid()) {
    // A connection inherited across fork belongs to the parent: using or
    // closing it here could disturb the parent's locks, so it is left alone.
    static_cast<void>(slot.db.release());
    slot.owner = getpid();
  }
  if (slot.path != path) {
    slot.db.reset();
    slot.path = path;
  }
  if (slot.db) return slot.db.get();
  // The machine hive is for every user to read; the user hive only for its owner.
  const bool user = kind == HiveKind::User;
  const bool create = access == HiveAccess::Write;
  if (create && !folders::EnsureFolder(FolderOf(path), user ? 0700 : 0755)) throw HiveFailure{ERROR_ACCESS_DENIED};
  slot.db = HiveDatabase::Open(path, create ? (user ? 0600 : 0644) : 0, BusyTimeoutMs());
  return slot.db.get();
}

}  // namespace

std::string HivePath(HiveKind kind) {
  return kind == HiveKind::User ? folders::UserConfig() + "/zyvo/registry.db" : folders::MachineRoot() + "/registry.db";
}

int BusyTimeoutMs() {
  const char* text = std::getenv("ZYVO_REGISTRY_BUSY_MS");
  if (!text || !*text) return kDefaultBusyTimeoutMs;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  return *end == '\0' && ms >= 0 && ms <= 3600000 ? static_cast<int>(ms) : kDefaultBusyTimeoutMs;
}

LONG InHive(HiveKind kind, HiveAccess access, const std::function<LONG(HiveSession&)>& work) {
  if (access == HiveAccess::Write) {
    if (const LONG fault = NextWriteFault(); fault != ERROR_SUCCESS) return fault;
  }
  HiveSlot& slot = SlotFor(kind);
  std::lock_guard<std::mutex> lock(slot.mutex);
  HiveDatabase* db = nullptr;
  try {
    db = Connect(slot, HivePath(kind), kind, access);
    if (!db) {
      HiveSession empty(nullptr);
      return work(empty);
    }
    db->Begin(access == HiveAccess::Write, BusyTimeoutMs());
    HiveSession session(db);
    const LONG result = work(session);
    if (result == ERROR_SUCCESS) {
      db->Commit();
    } else {
      db->Rollback();
    }
    return result;
  } catch (const HiveFailure& failure) {
    if (db) db->Rollback();
    // A hive that could not be read or written is opened afresh next time, so
    // a repaired or replaced file is picked up; a busy one keeps its connection.
    if (failure.error != ERROR_BUSY) slot.db.reset();
    return failure.error;
  } catch (const std::bad_alloc&) {
    if (db) db->Rollback();
    return ERROR_OUTOFMEMORY;
  }
}

}  // namespace zyvo::registry
