#include "conntest/echo_reply.h"

#include <algorithm>

#include "conntest/echo_request.h"

namespace mivora::conntest {
namespace {

using zyvo::sockets::Arrival;
using zyvo::sockets::IcmpSocketKind;

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kDestinationUnreachable = 3;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kTimeExceeded = 11;
constexpr std::uint8_t kProtocolIcmp = 1;
constexpr std::size_t kIcmpHeaderSize = 8;
constexpr std::size_t kMinimumIpv4HeaderSize = 20;

bool IsErrorType(std::uint8_t type) { return type == kDestinationUnreachable || type == kTimeExceeded; }

bool CarriesTag(std::span<const std::uint8_t> icmpHeader, const RequestTag& request) {
  return std::equal(request.begin(), request.end(), icmpHeader.begin() + 4);
}

// The length of the IPv4 header at the front of bytes, or 0 when bytes do not
// hold a whole IPv4 header followed by at least an ICMP header's eight bytes.
std::size_t Ipv4HeaderLength(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMinimumIpv4HeaderSize || bytes[0] >> 4 != 4) return 0;
  const std::size_t length = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
  if (length < kMinimumIpv4HeaderSize || bytes.size() < length + kIcmpHeaderSize) return 0;
  return length;
}

// An ICMP error quotes the IPv4 header of the datagram it is about and that
// datagram's first eight bytes: for ours, the echo request's header.
bool QuotesRequest(std::span<const std::uint8_t> icmp, const RequestTag& request) {
  const std::span<const std::uint8_t> quoted = icmp.subspan(kIcmpHeaderSize);
  const std::size_t quotedHeader = Ipv4HeaderLength(quoted);
  if (quotedHeader == 0 || quoted[9] != kProtocolIcmp) return false;
  const std::span<const std::uint8_t> quotedIcmp = quoted.subspan(quotedHeader, kIcmpHeaderSize);
  return quotedIcmp[0] == kEchoRequest && CarriesTag(quotedIcmp, request);
}

// An ICMP message (header first) that carries its checksum.
ReplyKind ReadIcmpMessage(std::span<const std::uint8_t> icmp, const RequestTag& request) {
  if (icmp.size() < kIcmpHeaderSize || InternetChecksum(icmp) != 0) return ReplyKind::NotOurs;
  if (icmp[0] == kEchoReply && icmp[1] == 0) return CarriesTag(icmp, request) ? ReplyKind::EchoReply : ReplyKind::NotOurs;
  if (IsErrorType(icmp[0]) && QuotesRequest(icmp, request)) return ReplyKind::IcmpError;
  return ReplyKind::NotOurs;
}

ReplyReading FromRawSocket(std::span<const std::uint8_t> datagram, const RequestTag& request) {
  const std::size_t headerLength = Ipv4HeaderLength(datagram);
  if (headerLength == 0 || datagram[9] != kProtocolIcmp) return {};
  return {ReadIcmpMessage(datagram.subspan(headerLength), request), datagram[8]};
}

ReplyReading FromDatagramSocket(std::span<const std::uint8_t> received, const zyvo::sockets::ReceivedMessage& message,
                                const RequestTag& request) {
  const int timeToLive = std::max(message.timeToLive, 0);
  if (message.arrival == Arrival::Datagram) return {ReadIcmpMessage(received, request), timeToLive};
  // An error from the queue comes with the request it is about, as sent.
  if (message.arrival == Arrival::IcmpError && IsErrorType(message.errorType) &&
      received.size() >= kIcmpHeaderSize && received[0] == kEchoRequest && CarriesTag(received, request))
    return {ReplyKind::IcmpError, timeToLive};
  return {};
}

}  // namespace

ReplyReading ReadReply(std::span<const std::uint8_t> received, const zyvo::sockets::ReceivedMessage& message,
                       IcmpSocketKind kind, const RequestTag& request) {
  received = received.first(std::min(received.size(), message.length));
  if (kind == IcmpSocketKind::Raw)
    return message.arrival == Arrival::Datagram ? FromRawSocket(received, request) : ReplyReading{};
  return FromDatagramSocket(received, message, request);
}

}  // namespace mivora::conntest
