// The masks of the progress texts: a byte count grouped in thousands, as each
// progress tick formats it, and a mask with every kind of placeholder.
#include <benchmark/benchmark.h>

#include "progress/text_format.h"

namespace {

const mivora::progress::LocaleSeparators kSeparators{};  // . , : /

void FormatWithMaskGroupsABytesCount(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mivora::progress::FormatWithMask(u"1073741824", u"#,###,###,###", kSeparators));
}
BENCHMARK(FormatWithMaskGroupsABytesCount);

void FormatWithMaskOfEveryPlaceholder(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        mivora::progress::FormatWithMask(u"ab12cd-34:5/6,7.8 tail", u">AA<##??\\-@#:#/#,#.#&*", kSeparators));
}
BENCHMARK(FormatWithMaskOfEveryPlaceholder);

}  // namespace
