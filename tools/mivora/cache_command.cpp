// mivora cache register: hands a cache folder to the family's cache manager
// program through the MivoraCacheMgr class; the program deletes the folder once
// the process PID has ended.
#include <iostream>
#include <string>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"

namespace mivora {
namespace {

LONG ProcessId(const std::string& word) {
  // The ten-character cap keeps std::stoll from overflowing: 9999999999 still converts and is then
  // refused by the range check. Signs and spaces are refused as non-digits, and leading zeros pass
  // within the cap.
  const bool digits = !word.empty() && word.size() <= 10 && word.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoll(word) > 0x7FFFFFFF) throw UsageError("PID must be a number from 0 to 2147483647");
  return static_cast<LONG>(std::stoll(word));
}

int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  // The count is checked first, so the direct positional()[0] in the next message has a word to
  // read.
  args.ExpectPositional(3, 3);
  if (args.Positional(0, "ACTION") != "register") throw UsageError("unknown action \"" + args.positional()[0] + "\"");
  const std::string& folder = args.Positional(1, "FOLDER");
  // The PID is parsed before the object is created, so a bad one ends as a usage error with
  // nothing started.
  const LONG pid = ProcessId(args.Positional(2, "PID"));
  zyvo::ComPtr<IMivoraCacheMgr> cacheManager;
  HRESULT hr = zyvo::CreateInstance(CLSID_MivoraCacheMgr, &cacheManager);
  if (FAILED(hr)) return ReportFailure("creating the cache manager client", hr);
  // The temporary Bstr lives until the end of this statement, which covers the whole call.
  hr = cacheManager->RegisterCacheForDeletion(zyvo::Bstr(folder).Get(), pid);
  if (FAILED(hr)) return ReportFailure("registering the folder", hr);
  // FAILED lets S_FALSE through because it is a success code, so it needs its own test before
  // success is reported.
  if (hr == S_FALSE) {
    std::cout << "S_FALSE: the cache manager program did not answer; nothing was registered\n";
    return kExitCancelled;
  }
  std::cout << "S_OK: handed to the cache manager, which deletes " << folder << " once process " << pid
            << " has ended\n";
  return kExitOk;
}

}  // namespace

const Command kCacheCommand = {
    "cache",
    "usage: mivora cache register FOLDER PID\n"
    "  Hands FOLDER to the product family's cache manager program (started when\n"
    "  needed), which deletes it once process PID has ended. Prints S_OK when the\n"
    "  program received the registration (it checks the folder itself and may still\n"
    "  refuse it), S_FALSE with exit 3 when no cache manager answered.\n",
    "hand a cache folder to the cache manager", Run};

}  // namespace mivora
