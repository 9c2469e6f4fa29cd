// The flat scan of a portal reply of about a megabyte: a user's content
// listing, the largest reply the library reads.
#include <benchmark/benchmark.h>

#include <string>

#include "net/reply_scanner.h"

namespace {

std::u16string ContentListing(std::size_t size) {
  std::u16string reply = u"{\"username\":\"demo\",\"total\":0,\"items\":[";
  // The length is tested before an item is added, so the listing ends at or a little above the
  // size asked for.
  for (int i = 0; reply.size() < size; ++i) {
    // The remainder keeps this to one digit, so the items are equally long: item 12 gets 00002, as
    // item 2 does.
    const std::u16string n = std::u16string(u"0000") + static_cast<char16_t>(u'0' + i % 10);
    reply += u"{\"id\":\"a3f9c21e" + n + u"\",\"owner\":\"demo\",\"created\":1703462400000,\"title\":\"Roads " + n +
             u"\",\"type\":\"Layer Package\",\"typeKeywords\":[\"Layer\",\"Package\"],\"tags\":[\"roads\",\"rivers\"],"
             u"\"size\":" + n + u",\"access\":\"private\",\"extent\":[[-180.0,-90.0],[180.0,90.0]]},";
  }
  // Each item ends in a comma, and the empty object gives the last comma something to precede.
  reply += u"{}]}";
  return reply;
}

void ScanJsonPairsOfAMegabyteReply(benchmark::State& state) {
  // Built and prepared outside the loop, so that only the scan is timed.
  const std::u16string prepared = mivora::net::PrepareReply(ContentListing(1 << 20));
  std::size_t pairs = 0;
  for (auto _ : state) {
    const mivora::net::ReplyPairs scanned = mivora::net::ScanJsonPairs(prepared);
    pairs = scanned.size();
    benchmark::DoNotOptimize(scanned.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * prepared.size()));
  state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(ScanJsonPairsOfAMegabyteReply)->Unit(benchmark::kMillisecond);

}  // namespace
