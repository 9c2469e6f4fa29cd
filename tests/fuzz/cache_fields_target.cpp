// Fuzz target of the cache field texts, the plain text of the token cache
// (five fields) and of "ProxyCache" (two): any text splits into at most the
// limit, and joined fields split back to themselves.
#include <cstdint>
#include <vector>

#include "credentials/cache_fields.h"
#include "fuzz_support.h"

namespace mivora::credentials {
namespace {

using fuzz::Require;

void CheckSplit(std::u16string_view text, std::size_t limit) {
  const std::vector<std::u16string> fields = SplitCacheFields(text, limit);
  Require(fields.size() <= limit, "no more fields than the limit");
  std::size_t length = 0;
  for (const std::u16string& field : fields) length += field.size();
  Require(length <= text.size(), "fields hold no more than the text");
  // The escapes undone and redone give the fields again.
  Require(SplitCacheFields(JoinCacheFields(fields), limit) == fields, "split fields join and split back");
}

void CheckJoin(std::u16string_view text) {
  // The text's "\x01" characters cut it into fields of any content.
  std::vector<std::u16string> fields(1);
  for (char16_t c : text) {
    if (c == u'\x01') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  Require(SplitCacheFields(JoinCacheFields(fields), fields.size()) == fields, "joined fields split back");
}

void CheckText(std::u16string_view text) {
  CheckSplit(text, 5);  // the token cache
  CheckSplit(text, 2);  // "ProxyCache"
  CheckJoin(text);
}

}  // namespace
}  // namespace mivora::credentials

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::credentials::CheckText(mivora::fuzz::BytesAsChars(data, size));
  mivora::credentials::CheckText(mivora::fuzz::BytesAsUnits(data, size));
  return 0;
}
