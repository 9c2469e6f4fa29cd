/*
 * Ties folders to processes and has each folder deleted when its process is found to have ended.
 * Receive checks a message and adds an entry to the list in memory, Resume fills that list from
 * the pending file, and DeleteEnded takes finished entries out. The list leads and the file
 * follows: Save rewrites the file from the whole list after a change. Resume therefore has to come
 * first, since an earlier Save would replace entries that were never read.
 */
#include "cache_manager.h"

#include <unistd.h>

#include <iostream>

#include "folder_removal.h"
#include "runtime/utf.h"
#include "zyvo/family_programs.h"

namespace zyvo::cachemgr {
namespace {

std::int64_t Refuse(const process::CopyDataMessage& message, const std::string& why) {
  std::cerr << "MivoraCacheMgr: refused a message of process " << message.senderProcess << ": " << why << "\n";
  return kRefused;
}

}  // namespace

CacheManager::CacheManager(PendingFile file, ProcessWatch::Mode mode) : file_(std::move(file)), mode_(mode) {}

void CacheManager::Resume() {
  for (PendingRegistration& registration : file_.Load()) {
    // The watch is made while the registration is still whole, as the next line moves it away.
    ProcessWatch watch(registration.process, mode_);
    pending_.push_back({std::move(registration), std::move(watch)});
  }
}

std::int64_t CacheManager::Receive(const process::CopyDataMessage& message) {
  if (message.senderUser != geteuid()) return Refuse(message, "it runs as another user");
  if (message.tag != family::kCacheRegistrationTag) return Refuse(message, "not a registration");
  const std::optional<family::CacheRegistration> block = family::DecodeCacheRegistration(message.data);
  if (!block) return Refuse(message, "not a registration block");
  if (block->process <= 0) return Refuse(message, "no process identifier");
  const std::string folder = Utf16ToUtf8(block->folder);
  // Text that does not survive the way to UTF-8 and back would name a folder other than the one
  // sent.
  if (Utf8ToUtf16(folder) != block->folder) return Refuse(message, "the path is not valid text");
  RegisteredFolder opened;
  if (const FolderCheck check = opened.Open(folder); check != FolderCheck::Safe)
    return Refuse(message, folder + ": " + Describe(check));

  // A repeated registration is answered as accepted without a second entry.
  for (const Watched& w : pending_)
    if (w.registration.folder == folder && w.registration.process.pid == block->process) return kAccepted;
  PendingRegistration registration{folder, {block->process, 0, CurrentBootId()}};
  // A process that has already ended keeps start time 0: its folder goes at once.
  if (const std::optional<ProcessIdentity> running = RunningProcess(block->process)) registration.process = *running;
  ProcessWatch watch(registration.process, mode_);
  pending_.push_back({std::move(registration), std::move(watch)});
  Save();
  return kAccepted;
}

void CacheManager::DeleteEnded() {
  bool changed = false;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!it->watch.Ended()) {
      ++it;
      continue;
    }
    // Checked again: the file system may have changed since the registration.
    RegisteredFolder folder;
    const FolderCheck check = folder.Open(it->registration.folder);
    if (check == FolderCheck::Safe) {
      if (!folder.Remove()) std::cerr << "MivoraCacheMgr: " << it->registration.folder << " was not removed entirely\n";
    } else if (check != FolderCheck::Missing) {
      std::cerr << "MivoraCacheMgr: left " << it->registration.folder << ": " << Describe(check) << "\n";
    }
    // The entry goes whatever came of the removal, so a folder left behind is not tried again.
    // Erasing yields the next entry, hence no step forward here.
    it = pending_.erase(it);
    changed = true;
  }
  // One write serves the whole pass. After a crash before it, the file still lists folders already
  // deleted, and the next pass drops those silently as missing.
  if (changed) Save();
}

// The watches keep ownership of these descriptors; one is closed when its entry is erased, so the
// list must be fetched anew after DeleteEnded.
std::vector<int> CacheManager::WaitHandles() const {
  std::vector<int> handles;
  for (const Watched& w : pending_)
    if (w.watch.WaitHandle() >= 0) handles.push_back(w.watch.WaitHandle());
  return handles;
}

bool CacheManager::WatchesByLooking() const {
  for (const Watched& w : pending_)
    if (w.watch.WaitHandle() < 0) return true;
  return false;
}

void CacheManager::Save() const {
  std::vector<PendingRegistration> registrations;
  for (const Watched& w : pending_) registrations.push_back(w.registration);
  if (!file_.Save(registrations)) std::cerr << "MivoraCacheMgr: cannot write " << file_.path() << "\n";
}

}  // namespace zyvo::cachemgr
