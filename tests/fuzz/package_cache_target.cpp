// Fuzz target of the package cache record reader: any bytes as the record of
// a package in a cache folder of its own. A record that is found has a folder
// and a creation time no older than the one asked for, and is found again
// with that time.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "packages/package_cache.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

using fuzz::Require;

void CheckCacheRecord(const std::uint8_t* data, std::size_t size) {
  static const bool cacheMade = [] {
    setenv("XDG_DATA_HOME", fuzz::ScratchFolder::Path().c_str(), 1);
    return MakeCacheFolder();
  }();
  Require(cacheMade, "the cache folder can be made");
  fuzz::WriteFile(zyvo::Utf16ToUtf8(CacheFolder() + u"Roads_a1.cacheinfo"), data, size);

  for (const LONG asked : {LONG(LONG_MIN), LONG(0)}) {
    LONG created = asked;
    std::u16string folder;
    if (!LookUpCacheRecord(u"Roads", u"a1", created, folder)) continue;
    Require(!folder.empty() && created >= asked, "a record found has a folder and is no older than asked");
    LONG again = created;
    std::u16string folderAgain;
    Require(LookUpCacheRecord(u"Other", u"a1", again, folderAgain) && again == created && folderAgain == folder,
            "a record found is found again by its id, with its own time");
  }
}

}  // namespace
}  // namespace mivora::packages

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::packages::CheckCacheRecord(data, size);
  return 0;
}
