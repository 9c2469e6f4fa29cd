// Telling the answer to an echo request from everything else an ICMP socket
// receives: other programs' echo replies, echo requests (a raw socket on
// loopback receives its own), errors about other datagrams, damaged or
// truncated datagrams.
//
// An answer is either the echo reply that carries the request's identifier and
// sequence number, or an ICMP error (time exceeded, destination unreachable)
// that quotes the request's ICMP header. Raw sockets deliver the IPv4 header
// too: its own header length is honoured, the time-to-live is its byte 8 and
// the ICMP checksum must hold. Nothing is read past the bytes received.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sockets/icmp_socket.h"

namespace mivora::conntest {

enum class ReplyKind { EchoReply, IcmpError, NotOurs };

struct ReplyReading {
  ReplyKind kind = ReplyKind::NotOurs;
  int timeToLive = 0;  // of the datagram that answered; 0 when the system did not give it
};

// The bytes 4 to 7 of the request as it went on the wire: identifier and
// sequence number.
using RequestTag = std::array<std::uint8_t, 4>;

// Reads what Receive put into received (its first message.length bytes)
// from a socket of the given kind.
ReplyReading ReadReply(std::span<const std::uint8_t> received, const zyvo::sockets::ReceivedMessage& message,
                       zyvo::sockets::IcmpSocketKind kind, const RequestTag& request);

}  // namespace mivora::conntest
