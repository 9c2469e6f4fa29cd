// Creating and releasing one object by its class identifier: the class is
// looked up in the registry and its library's class factory asked each time.
#include <benchmark/benchmark.h>

#include "MivoraFileHelper.h"

namespace {

void CoCreateInstanceAndRelease(benchmark::State& state) {
  for (auto _ : state) {
    zyvo::ComPtr<IStringList> list;
    if (FAILED(zyvo::CreateInstance(CLSID_StringList, &list))) return state.SkipWithError("the class is not registered");
  }
}
BENCHMARK(CoCreateInstanceAndRelease)->Unit(benchmark::kMicrosecond);

}  // namespace
