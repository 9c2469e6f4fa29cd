// Fuzz target of the package info reader: any bytes as a ".pkinfo" file. A
// document that reads gives the stored fields the record's values.
#include <cstdint>

#include "fuzz_support.h"
#include "packages/package_info.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

using fuzz::Require;

void CheckPackageInfo(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = fuzz::ScratchFolder::Path() / "item.pkinfo";
  fuzz::WriteFile(file, data, size);
  PackageInfoRecord record;
  StoredPackageInfo store;
  if (!ReadPackageInfo(zyvo::Utf8ToUtf16(file.string()), nullptr, record, &store)) return;
  Require(store.id == record.id && store.location == record.location && store.version == record.version &&
              store.created == record.created,
          "the stored fields are the record's");
}

}  // namespace
}  // namespace mivora::packages

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::packages::CheckPackageInfo(data, size);
  return 0;
}
