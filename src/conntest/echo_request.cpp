/*
 * Builds complete echo requests: MakeEchoRequest takes a value from each shared atomic counter,
 * fills in the fields and finishes with InternetChecksum over the whole message.
 */
#include "conntest/echo_request.h"

#include <atomic>

namespace mivora::conntest {
namespace {

constexpr std::uint8_t kIcmpEchoRequest = 8;

std::atomic<std::uint32_t> identifierCounter{1};
std::atomic<std::uint32_t> sequenceCounter{1};

void PutLittleEndian16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += static_cast<std::uint32_t>(bytes[i] | bytes[i + 1] << 8);
  if (i < bytes.size()) sum += bytes[i];
  // Two folds are needed because the first can carry again: 0x1FFFF becomes 0x10000, then 0x10001,
  // whose low 16 bits, 0x0001, are inverted to 0xFFFE.
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return static_cast<std::uint16_t>(~sum);
}

EchoRequest MakeEchoRequest(DWORD sendTime) {
  EchoRequest request{{}, sendTime};
  std::uint8_t* bytes = request.bytes.data();
  bytes[0] = kIcmpEchoRequest;
  PutLittleEndian16(bytes + 4, identifierCounter.fetch_add(1, std::memory_order_relaxed));
  PutLittleEndian16(bytes + 6, sequenceCounter.fetch_add(1, std::memory_order_relaxed));
  PutLittleEndian16(bytes + 9, sendTime);
  PutLittleEndian16(bytes + 11, sendTime >> 16);
  for (std::size_t i = 0; i < kEchoPayloadSize; ++i) bytes[13 + i] = static_cast<std::uint8_t>(0x20 + i);
  // This comes last because the sum covers every other field, and the checksum bytes must still be
  // zero from the initialisation while it is taken.
  PutLittleEndian16(bytes + 2, InternetChecksum(request.bytes));
  return request;
}

}  // namespace mivora::conntest
