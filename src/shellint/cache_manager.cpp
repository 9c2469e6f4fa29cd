/*
 * Passes a folder path and a process id to a separate program as one block of copied data: encode
 * the block, start the program, find its endpoint, send and wait for the answer.
 */
#include "shellint/cache_manager.h"

#include <chrono>

#include "folders/known_folders.h"
#include "process/message_endpoint.h"
#include "process/start_program.h"
#include "zyvo/com_ptr.h"
#include "zyvo/family_programs.h"
#include "zyvo/guarded_call.h"

namespace mivora::shellint {
namespace {

// Bounds of the two waits on the program: until it has made its endpoint,
// and until it has handled the block.
constexpr std::chrono::milliseconds kReadyWait{10000};
// The two waits follow each other, so together they can hold the caller for 20 seconds.
constexpr std::chrono::milliseconds kHandledWait{10000};

}  // namespace

HRESULT CMivoraCacheMgr::RegisterCacheForDeletion(BSTR bsCacheFolderPath, LONG PID) {
  return zyvo::GuardedCall([&] {
    const std::string commonFiles = zyvo::folders::CommonFiles();
    if (commonFiles.empty()) return S_FALSE;
    const auto block = zyvo::family::EncodeCacheRegistration(zyvo::BstrView(bsCacheFolderPath), PID);
    if (!block) return E_INVALIDARG;

    // The result of the start is not looked at; whether an endpoint can be found decides.
    zyvo::process::StartProgramAndWaitUntilReady(commonFiles + zyvo::family::kCacheManagerProgram, {}, kReadyWait);
    const auto endpoint =
        zyvo::process::FindEndpoint(zyvo::family::kCacheManagerClass, zyvo::family::kCacheManagerTitle);
    if (!endpoint) return S_FALSE;
    std::int64_t reply = 0;
    const zyvo::process::SendResult sent = zyvo::process::SendCopyData(
        *endpoint, zyvo::family::kCacheRegistrationTag, *block, &reply, kHandledWait);
    // S_FALSE is a success code, so SUCCEEDED cannot tell a delivered registration from an
    // undelivered one; callers have to compare with S_OK.
    return sent == zyvo::process::SendResult::Delivered ? S_OK : S_FALSE;
  });
}

}  // namespace mivora::shellint
