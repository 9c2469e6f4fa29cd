// A value written and read in the user hive, as the settings are: each write
// is a transaction of its own, each read opens the hive's current state.
#include <benchmark/benchmark.h>

#include "zyvo/registry.h"

namespace {

constexpr char16_t kKey[] = u"Software\\ZYVO\\Mivora Online\\Bench";

// An existing key is opened as it stands, so both benchmarks work in the same one. Null stands for
// a failure of whatever kind, and the callers test for it.
HKEY OpenBenchKey() {
  HKEY key = nullptr;
  return RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS
             ? key
             : nullptr;
}

void RegistryValueWrite(benchmark::State& state) {
  const HKEY key = OpenBenchKey();
  if (!key) return state.SkipWithError("the key could not be created");
  DWORD value = 0;
  for (auto _ : state) {
    // Counts up so that no write repeats the value of the pass before.
    ++value;
    if (RegSetValueEx(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
        ERROR_SUCCESS)
      return state.SkipWithError("the write failed");
  }
  RegCloseKey(key);
}
BENCHMARK(RegistryValueWrite)->Unit(benchmark::kMicrosecond);

void RegistryValueRead(benchmark::State& state) {
  const HKEY key = OpenBenchKey();
  const char16_t text[] = u"http://www.mivoraonline.example/mivorauris.xml";
  // The size is in bytes and takes in the terminating null: 47 units of two bytes, 94 in all,
  // which fits the 256 of the read buffer.
  if (!key || RegSetValueEx(key, u"HomeServerURIFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text) !=
                  ERROR_SUCCESS)
    return state.SkipWithError("the value could not be written");
  BYTE data[256];
  for (auto _ : state) {
    DWORD type = 0;
    // Set again on each pass, because the query replaces the buffer's capacity with the length of
    // the value it found.
    DWORD size = sizeof data;
    if (RegQueryValueEx(key, u"HomeServerURIFile", nullptr, &type, data, &size) != ERROR_SUCCESS)
      return state.SkipWithError("the read failed");
    benchmark::DoNotOptimize(data);
  }
  RegCloseKey(key);
}
BENCHMARK(RegistryValueRead)->Unit(benchmark::kMicrosecond);

}  // namespace
