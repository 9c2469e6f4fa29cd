// The echo request's bytes, the checksum of RFC 1071 and the process-wide
// counters.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "conntest/echo_request.h"

namespace mivora::conntest {
namespace {

std::uint16_t Checksum(std::vector<std::uint8_t> bytes) { return InternetChecksum(bytes); }

TEST(InternetChecksum, KnownSums) {
  // The example of RFC 1071: the sum ddf2 in network order gives the checksum
  // 220d, which as a little-endian value is 0x0d22.
  EXPECT_EQ(Checksum({0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}), 0x0d22);
  EXPECT_EQ(Checksum({}), 0xffff);
  EXPECT_EQ(Checksum({0x01}), 0xfffe) << "an odd last byte is the low byte of a word";
  EXPECT_EQ(Checksum({0x01, 0x00, 0x02}), 0xfffc);
  // Carries from many words fold back in: 0xffff * 3 = 0x2fffd, folded 0xffff.
  EXPECT_EQ(Checksum({0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), 0x0000);
  // A sum whose fold carries again: 0xffff + 0x0001 = 0x10000 -> 0x0001.
  EXPECT_EQ(Checksum({0xff, 0xff, 0x01, 0x00}), 0xfffe);
}

TEST(InternetChecksum, AMessageWithItsChecksumSumsToZero) {
  std::vector<std::uint8_t> message = {0x08, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9a};
  const std::uint16_t checksum = InternetChecksum(message);
  message[2] = static_cast<std::uint8_t>(checksum);
  message[3] = static_cast<std::uint8_t>(checksum >> 8);
  EXPECT_EQ(InternetChecksum(message), 0);
}

// ctest runs every test in a process of its own, so this one sees the
// process's first two requests.
TEST(EchoRequest, TheFirstTwoRequestsOfAProcessCarryOneAndTwo) {
  const EchoRequest first = MakeEchoRequest(0);
  const EchoRequest second = MakeEchoRequest(0);
  EXPECT_EQ(std::vector<std::uint8_t>(first.bytes.begin() + 4, first.bytes.begin() + 8),
            (std::vector<std::uint8_t>{0x01, 0x00, 0x01, 0x00}));
  EXPECT_EQ(std::vector<std::uint8_t>(second.bytes.begin() + 4, second.bytes.begin() + 8),
            (std::vector<std::uint8_t>{0x02, 0x00, 0x02, 0x00}));
}

TEST(EchoRequest, Layout) {
  const EchoRequest request = MakeEchoRequest(0x11223344);
  const auto& b = request.bytes;
  ASSERT_EQ(b.size(), 45u);
  EXPECT_EQ(b[0], 8) << "echo request";
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(InternetChecksum(b), 0) << "the checksum verifies";
  EXPECT_EQ(b[4], b[6]) << "identifier and sequence number move together";
  EXPECT_EQ(b[5], b[7]);
  EXPECT_EQ(b[8], 0);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 9, b.begin() + 13),
            (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}))
      << "the send time, little-endian";
  EXPECT_EQ(request.sendTime, 0x11223344u);
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(b[13 + i], 0x20 + i) << "payload byte " << i;

  const EchoRequest next = MakeEchoRequest(0x11223344);
  EXPECT_EQ(next.bytes[4] | next.bytes[5] << 8, ((b[4] | b[5] << 8) + 1) & 0xFFFF);
  EXPECT_EQ(InternetChecksum(next.bytes), 0);
}

TEST(EchoRequest, ThreadsNeverShareACounterValue) {
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < kEach; ++i) {
        const EchoRequest r = MakeEchoRequest(0);
        seen[t].push_back(r.bytes[6] | r.bytes[7] << 8);
      }
    });
  for (std::thread& t : threads) t.join();
  std::set<int> all;
  for (const auto& values : seen) all.insert(values.begin(), values.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach)) << "every sequence number once";
}

}  // namespace
}  // namespace mivora::conntest
