// The micro-benchmarks run in a throw-away profile of their own (the registry
// and component benchmarks write to its hives), with the build's component
// library registered in it.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "folders/throwaway_profile.h"
#include "runtime/utf.h"
#include "zyvo/modules.h"

namespace {

bool RegisterComponentLibrary() {
  const HMODULE library = LoadLibrary(zyvo::Utf8ToUtf16(MICRO_BENCH_COMPONENT_LIBRARY).c_str());
  if (!library) return false;
  const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer"));
  const bool registered = registerServer && registerServer() == S_OK;
  FreeLibrary(library);
  return registered;
}

}  // namespace

int main(int argc, char** argv) {
  zyvo::folders::ThrowawayProfile profile("mivora-micro-bench", zyvo::folders::ThrowawayProfile::CommonFiles::OfThisBuild);
  if (!profile.ok() || !RegisterComponentLibrary()) {
    std::fprintf(stderr, "mivora_micro_bench: the throw-away profile or the library's registration failed\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
