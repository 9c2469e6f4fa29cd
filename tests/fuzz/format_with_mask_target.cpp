// Fuzz target of FormatWithMask: the first byte splits the rest into an input
// and a mask (one character per byte), the next four bytes give the locale's
// separators. Whatever they hold, nothing is read past either text, and the
// plain cases come out as defined.
#include <cstdint>

#include "fuzz_support.h"
#include "progress/text_format.h"

namespace mivora::progress {
namespace {

using fuzz::Require;

void CheckMask(std::u16string_view text, LocaleSeparators separators) {
  const std::size_t split = text.empty() ? 0 : text.front() % (text.size() + 1);
  const std::u16string_view rest = text.empty() ? text : text.substr(1);
  const std::u16string_view input = rest.substr(0, std::min(split, rest.size())), mask = rest.substr(input.size());

  (void)FormatWithMask(input, mask, separators);
  Require(FormatWithMask(input, u"", separators) == input, "an empty mask gives the input");
  // "&" takes any character as it is, so as many "&" as characters copy it.
  Require(FormatWithMask(input, std::u16string(input.size(), u'&'), separators) == input,
          "a mask of \"&\" copies the input");
  // Each mask character adds at most one, and the rest of the input follows.
  Require(FormatWithMask(input, mask, separators).size() <= input.size() + mask.size() ||
              mask.find(u'*') != std::u16string_view::npos,
          "without repeats the text is no longer than input and mask");
}

}  // namespace
}  // namespace mivora::progress

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::progress::LocaleSeparators separators;
  if (size >= 4) {
    separators = {data[0], data[1], data[2], data[3]};
    data += 4;
    size -= 4;
  }
  mivora::progress::CheckMask(mivora::fuzz::BytesAsChars(data, size), separators);
  mivora::progress::CheckMask(mivora::fuzz::BytesAsUnits(data, size), separators);
  return 0;
}
