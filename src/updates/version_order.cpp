#include "updates/version_order.h"

#include <vector>

namespace mivora::updates {
namespace {

// The numbers of a dotted decimal text, each as its digits without leading
// zeros (so numbers of any length compare); false for any other text.
bool SplitNumbers(std::u16string_view text, std::vector<std::u16string_view>& numbers) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find(u'.', start);
    std::u16string_view number = text.substr(start, dot == std::u16string_view::npos ? dot : dot - start);
    if (number.empty()) return false;
    for (char16_t c : number)
      if (c < u'0' || c > u'9') return false;
    while (number.size() > 1 && number.front() == u'0') number.remove_prefix(1);
    numbers.push_back(number);
    if (dot == std::u16string_view::npos) return true;
    start = dot + 1;
  }
}

int CompareNumbers(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

int CompareVersions(std::u16string_view a, std::u16string_view b) {
  std::vector<std::u16string_view> x, y;
  if (!SplitNumbers(a, x) || !SplitNumbers(b, y)) return a.compare(b);
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (const int order = CompareNumbers(x[i], y[i]); order != 0) return order;
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return 0;
}

}  // namespace mivora::updates
