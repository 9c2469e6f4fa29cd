// Fuzz target of the cache manager's reading of a data-copy block: any bytes,
// as they come and cut or padded to the registration's size, as the data of
// a registration message from this program's own user. The block reads back
// as it was written; a registration that is accepted is on disk as it came,
// and one that is refused leaves nothing. No registered folder is ever
// deleted here: the manager is only asked to take the registrations.
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <vector>

#include "cache_manager.h"
#include "fuzz_support.h"
#include "runtime/utf.h"
#include "zyvo/family_programs.h"

namespace zyvo::cachemgr {
namespace {

using mivora::fuzz::Require;
using mivora::fuzz::ScratchFolder;

void CheckDecoding(const std::vector<std::uint8_t>& block) {
  const std::optional<family::CacheRegistration> read = family::DecodeCacheRegistration(block);
  if (!read) return;
  const std::optional<std::vector<std::uint8_t>> written = family::EncodeCacheRegistration(read->folder, read->process);
  Require(written.has_value(), "a folder read from a block fits a block");
  const std::optional<family::CacheRegistration> again = family::DecodeCacheRegistration(*written);
  Require(again && again->folder == read->folder && again->process == read->process,
          "a registration read from a block is written back the same");
}

void CheckReceive(const std::vector<std::uint8_t>& block) {
  ScratchFolder::Clear();
  const std::string pending = (ScratchFolder::Path() / "MivoraCacheMgr.pending").string();
  CacheManager manager{PendingFile(pending), ProcessWatch::Mode::PreferPidfd};
  process::CopyDataMessage message;
  message.tag = family::kCacheRegistrationTag;
  message.data = block;
  message.senderUser = geteuid();
  message.senderProcess = getpid();
  const std::int64_t reply = manager.Receive(message);

  const std::vector<PendingRegistration> saved = PendingFile(pending).Load();
  if (reply == kRefused) {
    Require(saved.empty() && !manager.HasPending(), "a refused registration is not kept");
    return;
  }
  Require(reply == kAccepted, "a registration is accepted or refused");
  const std::optional<family::CacheRegistration> read = family::DecodeCacheRegistration(block);
  Require(read && read->process > 0, "an accepted block names a process");
  Require(saved.size() == 1 && saved[0].folder == Utf16ToUtf8(read->folder) && saved[0].process.pid == read->process,
          "an accepted registration is on disk as it came");
}

void CheckBlock(const std::uint8_t* data, std::size_t size) {
  // Each refusal is reported on standard error; a run refuses thousands.
  static const bool quiet = (std::cerr.rdbuf(nullptr), true);
  (void)quiet;
  std::vector<std::uint8_t> block(data, data + size);
  CheckDecoding(block);
  CheckReceive(block);
  block.resize(family::kCacheRegistrationSize);
  CheckDecoding(block);
  CheckReceive(block);
}

}  // namespace
}  // namespace zyvo::cachemgr

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zyvo::cachemgr::CheckBlock(data, size);
  return 0;
}
