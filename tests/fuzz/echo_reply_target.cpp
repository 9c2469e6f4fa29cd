// Fuzz target of the ICMP reply reader: the first byte chooses the socket kind
// and how the datagram arrived, the next four are the request's identifier
// and sequence number, the rest is what the socket received, in a buffer of
// exactly its size so that a read past it is caught.
#include <cstdint>
#include <vector>

#include "conntest/echo_reply.h"
#include "fuzz_support.h"

namespace mivora::conntest {
namespace {

using fuzz::Require;
using zyvo::sockets::Arrival;
using zyvo::sockets::IcmpSocketKind;

void CheckReply(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return;
  const IcmpSocketKind kind = data[0] & 1 ? IcmpSocketKind::Raw : IcmpSocketKind::Datagram;
  zyvo::sockets::ReceivedMessage message;
  message.arrival = data[0] & 2 ? Arrival::IcmpError : Arrival::Datagram;
  message.timeToLive = data[0] & 4 ? data[0] >> 3 : -1;
  message.errorType = data[0] & 8 ? 11 : 3;
  const RequestTag request = {data[1], data[2], data[3], data[4]};
  const std::vector<std::uint8_t> received(data + 5, data + size);
  message.length = received.size();

  const ReplyReading reading = ReadReply(received, message, kind, request);
  if (reading.kind == ReplyKind::NotOurs) return;
  Require(reading.timeToLive >= 0 && reading.timeToLive <= 255, "a time-to-live is a byte");
  if (kind == IcmpSocketKind::Raw && message.arrival == Arrival::Datagram)
    Require(received.size() >= 28 && reading.timeToLive == received[8],
            "a raw answer holds an IPv4 and an ICMP header, its time-to-live from byte 8");
}

}  // namespace
}  // namespace mivora::conntest

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::conntest::CheckReply(data, size);
  return 0;
}
