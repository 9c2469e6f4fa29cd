// Fuzz target of ScanQuotedPairs: any bytes, as characters and as UTF-16 code
// units, scan into pairs that keep the scan's rules.
#include <algorithm>
#include <cstdint>

#include "fuzz_support.h"
#include "net/reply_scanner.h"

namespace mivora::net {
namespace {

using fuzz::Require;

constexpr std::u16string_view kWhiteSpace = u" \t\n\v\f\r";

bool Trimmed(std::u16string_view text) {
  return text.empty() || (kWhiteSpace.find(text.front()) == std::u16string_view::npos &&
                          kWhiteSpace.find(text.back()) == std::u16string_view::npos);
}

void CheckQuotedPairs(std::u16string_view text) {
  const ReplyPairs pairs = ScanQuotedPairs(text);
  const std::size_t brace = text.find(u'{');
  if (brace == std::u16string_view::npos) {
    Require(pairs.empty(), "no left brace, no pairs");
    return;
  }
  // Keys and values come from the text after the first left brace, in order.
  std::size_t cursor = brace + 1;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const ReplyPair& pair = pairs[i];
    Require(!pair.key.empty(), "keys are not empty");
    Require(pair.key.find_first_of(kReplyDelimiters) == std::u16string::npos, "no delimiter in a key");
    Require(pair.key.find(u'"') == std::u16string::npos && pair.value.find(u'"') == std::u16string::npos,
            "no double quote in a key or value");
    Require(Trimmed(pair.key) && Trimmed(pair.value), "keys and values are trimmed");
    // A key may have had quotes inside it; its first character is in the text.
    cursor = text.find(pair.key.front(), cursor);
    Require(cursor != std::u16string_view::npos, "keys appear after the first brace, in order");
    if (!pair.value.empty()) {
      cursor = text.find(pair.value, cursor);
      Require(cursor != std::u16string_view::npos, "values follow their keys in the text");
      Require(cursor > 0 && text.find(u'"', cursor + pair.value.size()) != std::u16string_view::npos,
              "a value lies between double quotes");
      cursor += pair.value.size();
    } else if (i + 1 < pairs.size()) {
      Require(std::count(text.begin() + static_cast<std::ptrdiff_t>(cursor), text.end(), u'"') >= 2,
              "only the last pair lacks its quotes");
    }
  }
}

}  // namespace
}  // namespace mivora::net

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::net::CheckQuotedPairs(mivora::fuzz::BytesAsChars(data, size));
  mivora::net::CheckQuotedPairs(mivora::fuzz::BytesAsUnits(data, size));
  return 0;
}
