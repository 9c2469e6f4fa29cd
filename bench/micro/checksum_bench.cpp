// The checksum of one echo request, computed for each request sent and each
// reply checked.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "conntest/echo_request.h"

namespace {

void InternetChecksumOfAnEchoRequest(benchmark::State& state) {
  std::array<std::uint8_t, mivora::conntest::kEchoRequestSize> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(mivora::conntest::InternetChecksum(bytes));
  }
}
BENCHMARK(InternetChecksumOfAnEchoRequest);

}  // namespace
