// Fuzz target of the reply scanner: any bytes, read as a saved reply file is
// read (one character per byte) and as UTF-16 code units, go through
// PrepareReply, ScanJsonPairs, FindReplyValue and ComposeSignInError, and what
// comes out must keep the scanner's rules. A broken rule aborts, so that
// libFuzzer keeps the input and the plain driver fails its test.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "net/reply_scanner.h"
#include "net/sign_in_error.h"
#include "sign_in_strings.h"

namespace mivora::net {
namespace {

constexpr std::u16string_view kWhiteSpace = u" \t\n\v\f\r";

using fuzz::Require;

bool HasOuterWhiteSpace(std::u16string_view text) {
  return !text.empty() && (kWhiteSpace.find(text.front()) != std::u16string_view::npos ||
                           kWhiteSpace.find(text.back()) != std::u16string_view::npos);
}

void CheckPrepared(std::u16string_view text, std::u16string_view prepared) {
  const std::size_t lead = std::min(text.find_first_not_of(kWhiteSpace), text.size());
  Require(prepared.size() <= text.size() - lead, "preparing keeps the length of the trimmed text");
  const std::u16string_view kept = text.substr(lead, prepared.size());
  Require(!HasOuterWhiteSpace(kept) && text.substr(lead + kept.size()).find_first_not_of(kWhiteSpace) ==
                                           std::u16string_view::npos,
          "preparing trims white space at both ends and nothing more");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const bool blanked = kept[i] == u'"' || kept[i] == u'[' || kept[i] == u']';
    Require(prepared[i] == (blanked ? u' ' : kept[i]), "preparing blanks quotes and brackets, nothing else");
  }
}

void CheckPairs(std::u16string_view prepared, const ReplyPairs& pairs) {
  std::size_t delimiters = 0;
  for (char16_t c : prepared) delimiters += kReplyDelimiters.find(c) != std::u16string_view::npos;
  Require(pairs.size() <= delimiters, "every pair ends at a delimiter");

  std::size_t cursor = 0;
  for (const ReplyPair& pair : pairs) {
    Require(!pair.key.empty(), "keys are not empty");
    for (std::u16string_view part : {std::u16string_view(pair.key), std::u16string_view(pair.value)}) {
      Require(part.find_first_of(kReplyDelimiters) == std::u16string_view::npos, "no delimiter in a key or value");
      Require(part.find_first_of(u"\"[]") == std::u16string_view::npos, "no quote or bracket in a key or value");
      Require(!HasOuterWhiteSpace(part), "keys and values are trimmed");
    }
    // Keys and values come from the text, in its order.
    cursor = prepared.find(pair.key, cursor);
    Require(cursor != std::u16string_view::npos, "keys appear in the text in order");
    cursor += pair.key.size();
    cursor = prepared.find(pair.value, cursor);
    Require(cursor != std::u16string_view::npos, "values follow their keys in the text");
    cursor += pair.value.size();
  }

  // Written out one pair per line, the pairs scan back to themselves.
  std::u16string written;
  for (const ReplyPair& pair : pairs) written += pair.key + u":" + pair.value + u"\n";
  Require(ScanJsonPairs(written) == pairs, "pairs written one per line scan back to themselves");

  if (!pairs.empty()) {
    Require(FindReplyValue(pairs, pairs.back().key) == pairs.back().value, "the last pair with a key wins");
    Require(IsErrorReply(pairs) || !ReplyKeyEquals(pairs.back().key, u"ERROR"), "an error key makes an error reply");
  }
}

void CheckSignInError(std::u16string_view text) {
  const std::u16string_view message = text.substr(0, text.size() / 2), details = text.substr(text.size() / 2);
  const std::u16string composed = ComposeSignInError(message, details, testing::BuiltInSignInString);
  Require(composed.starts_with(u"Error signing on to Mivora Online.\r\n\r\n"), "the text names the portal first");
  const std::size_t at = composed.find(message);
  Require(at != std::u16string::npos && composed.find(details, at + message.size()) != std::u16string::npos,
          "message and details are in the text as given, in order");
}

void CheckReply(std::u16string_view text) {
  const std::u16string prepared = PrepareReply(text);
  CheckPrepared(text, prepared);
  CheckPairs(prepared, ScanJsonPairs(prepared));
  CheckSignInError(text);
}

}  // namespace
}  // namespace mivora::net

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::net::CheckReply(mivora::fuzz::BytesAsChars(data, size));
  mivora::net::CheckReply(mivora::fuzz::BytesAsUnits(data, size));
  return 0;
}
