// Which received datagrams answer a request: a table of datagrams as raw and
// datagram sockets deliver them, built byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conntest/echo_reply.h"
#include "conntest/echo_request.h"

namespace mivora::conntest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using zyvo::sockets::Arrival;
using zyvo::sockets::IcmpSocketKind;
using zyvo::sockets::ReceivedMessage;

// A tag is the four bytes an ICMP echo message carries at offsets 4 to 7: the identifier, then the
// sequence number, low byte first here. The two foreign tags each differ from kOurs in one half,
// so a reader that compared just the identifier or just the sequence number would fail a row of
// the table.
constexpr RequestTag kOurs = {0x05, 0x00, 0x07, 0x00};
constexpr RequestTag kOtherIdentifier = {0x06, 0x00, 0x07, 0x00};
constexpr RequestTag kOtherSequence = {0x05, 0x00, 0x08, 0x00};

// An ICMP message of the type with the tag in bytes 4 to 7, body after it,
// and its checksum.
Bytes Icmp(std::uint8_t type, const RequestTag& tag, const Bytes& body = Bytes(37, 0x20)) {
  // The checksum bytes must be zero while the sum is taken. With the default body the message has
  // 8 + 37 = 45 bytes, the size of a real echo request.
  Bytes m = {type, 0, 0, 0, tag[0], tag[1], tag[2], tag[3]};
  m.insert(m.end(), body.begin(), body.end());
  const std::uint16_t checksum = InternetChecksum(m);
  // InternetChecksum returns a little-endian value, so its low byte goes first; summing the
  // finished message then gives zero.
  m[2] = static_cast<std::uint8_t>(checksum);
  m[3] = static_cast<std::uint8_t>(checksum >> 8);
  return m;
}

// An IPv4 header of headerWords 32-bit words (options zero) before payload.
Bytes Ipv4(const Bytes& payload, std::uint8_t ttl, int headerWords = 5, std::uint8_t protocol = 1) {
  // Five words make 20 bytes and a first byte of 0x45; seven make 28 bytes and 0x47. Total length,
  // header checksum and addresses stay zero, so the rows that expect an answer also show that
  // ReadReply does not depend on them.
  Bytes d(static_cast<std::size_t>(headerWords) * 4, 0);
  d[0] = static_cast<std::uint8_t>(0x40 | headerWords);
  d[8] = ttl;
  d[9] = protocol;
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}

// An ICMP error of the type about the datagram whose start it quotes.
Bytes IcmpError(std::uint8_t type, const Bytes& quoted) { return Icmp(type, {0, 0, 0, 0}, quoted); }

// What an error quotes of a request: its IPv4 header and first eight bytes.
Bytes QuotedRequest(const RequestTag& tag, int headerWords = 5) {
  // The request is built whole and then cut to eight bytes, so its tag survives but its checksum,
  // taken over all 45 bytes, can no longer be verified from the quote.
  const Bytes request = Icmp(8, tag);
  return Ipv4(Bytes(request.begin(), request.begin() + 8), 1, headerWords);
}

// Flips one bit in the last byte of the ICMP body. Header, type and tag still match, which leaves
// the checksum as the reason to reject.
Bytes WithChecksumBroken(Bytes icmpInIpv4) {
  icmpInIpv4.back() ^= 0x01;
  return icmpInIpv4;
}

// One row: what the socket delivered and how ReadReply must read it. For Arrival::IcmpError the
// bytes are the request itself, of type 8, and the type of the error comes separately in
// errorType.
struct Case {
  std::string name;
  IcmpSocketKind kind;
  Arrival arrival;
  Bytes bytes;
  ReplyKind expected;
  int expectedTimeToLive = 0;
  std::size_t receivedLength = 0;  // 0: all of bytes
  // Raw rows keep -1 because their time-to-live is read from the IPv4 header in bytes. Datagram
  // rows have no such header, so the value comes from here, and -1 must be reported as 0.
  int ancillaryTimeToLive = -1;
  std::uint8_t errorType = 0;
};

TEST(ReadReply, TellsOurAnswersFromEverythingElse) {
  const IcmpSocketKind raw = IcmpSocketKind::Raw, datagram = IcmpSocketKind::Datagram;
  // 20 bytes of IPv4 header and 45 of ICMP, 65 in all. The cuts below are measured against this:
  // 19 ends inside the header, 27 leaves seven ICMP bytes, and 40 leaves a complete ICMP header
  // with a shortened body.
  const Bytes reply = Ipv4(Icmp(0, kOurs), 57);
  // The patched first bytes hold version and header length: 0x65 claims version 6, 0x44 a header
  // of 16 bytes, and 0x4F one of 60 bytes in a datagram of 28.
  const std::vector<Case> cases = {
      {"our echo reply", raw, Arrival::Datagram, reply, ReplyKind::EchoReply, 57},
      {"behind a header with options", raw, Arrival::Datagram, Ipv4(Icmp(0, kOurs), 58, 7), ReplyKind::EchoReply,
       58},
      {"another identifier", raw, Arrival::Datagram, Ipv4(Icmp(0, kOtherIdentifier), 57), ReplyKind::NotOurs},
      {"another sequence number", raw, Arrival::Datagram, Ipv4(Icmp(0, kOtherSequence), 57), ReplyKind::NotOurs},
      {"our own request", raw, Arrival::Datagram, Ipv4(Icmp(8, kOurs), 64), ReplyKind::NotOurs},
      {"a broken checksum", raw, Arrival::Datagram, WithChecksumBroken(reply), ReplyKind::NotOurs},
      {"not IPv4", raw, Arrival::Datagram, [&] { Bytes b = reply; b[0] = 0x65; return b; }(), ReplyKind::NotOurs},
      {"not ICMP", raw, Arrival::Datagram, Ipv4(Icmp(0, kOurs), 57, 5, 17), ReplyKind::NotOurs},
      {"a header length below 20", raw, Arrival::Datagram, [&] { Bytes b = reply; b[0] = 0x44; return b; }(),
       ReplyKind::NotOurs},
      {"cut inside the IPv4 header", raw, Arrival::Datagram, reply, ReplyKind::NotOurs, 0, 19},
      {"cut before eight ICMP bytes", raw, Arrival::Datagram, reply, ReplyKind::NotOurs, 0, 27},
      {"a header length past the datagram", raw, Arrival::Datagram,
       [] { Bytes b = Ipv4(Icmp(0, kOurs, {}), 57); b[0] = 0x4F; return b; }(), ReplyKind::NotOurs},
      {"cut in the body, so its checksum fails", raw, Arrival::Datagram, reply, ReplyKind::NotOurs, 0, 40},
      {"time exceeded about our request", raw, Arrival::Datagram, Ipv4(IcmpError(11, QuotedRequest(kOurs)), 250),
       ReplyKind::IcmpError, 250},
      {"unreachable about our request", raw, Arrival::Datagram, Ipv4(IcmpError(3, QuotedRequest(kOurs)), 61),
       ReplyKind::IcmpError, 61},
      {"quoting a header with options", raw, Arrival::Datagram,
       Ipv4(IcmpError(11, QuotedRequest(kOurs, 6)), 62), ReplyKind::IcmpError, 62},
      {"time exceeded about another request", raw, Arrival::Datagram,
       Ipv4(IcmpError(11, QuotedRequest(kOtherSequence)), 250), ReplyKind::NotOurs},
      {"an error quoting too little", raw, Arrival::Datagram,
       [] {
         // The full quote is 28 bytes. Its first 24 hold the IPv4 header and four ICMP bytes, so
         // the quoted tag at offsets 4 to 7 is missing and the error cannot be matched to a
         // request.
         const Bytes q = QuotedRequest(kOurs);
         return Ipv4(IcmpError(11, Bytes(q.begin(), q.begin() + 24)), 250);
       }(),
       ReplyKind::NotOurs},
      {"a redirect quoting our request", raw, Arrival::Datagram, Ipv4(IcmpError(5, QuotedRequest(kOurs)), 61),
       ReplyKind::NotOurs},

      {"datagram socket: our echo reply", datagram, Arrival::Datagram, Icmp(0, kOurs), ReplyKind::EchoReply, 49, 0,
       49},
      {"datagram socket: no time-to-live given", datagram, Arrival::Datagram, Icmp(0, kOurs), ReplyKind::EchoReply, 0},
      {"datagram socket: another sequence number", datagram, Arrival::Datagram, Icmp(0, kOtherSequence),
       ReplyKind::NotOurs, 0, 0, 49},
      {"datagram socket: cut", datagram, Arrival::Datagram, Icmp(0, kOurs), ReplyKind::NotOurs, 0, 7, 49},
      {"datagram socket: time exceeded", datagram, Arrival::IcmpError, Icmp(8, kOurs), ReplyKind::IcmpError, 63, 0, 63,
       11},
      {"datagram socket: unreachable", datagram, Arrival::IcmpError, Icmp(8, kOurs), ReplyKind::IcmpError, 0, 0, -1,
       3},
      {"datagram socket: an error about another request", datagram, Arrival::IcmpError, Icmp(8, kOtherSequence),
       ReplyKind::NotOurs, 0, 0, 63, 11},
      {"datagram socket: a redirect", datagram, Arrival::IcmpError, Icmp(8, kOurs), ReplyKind::NotOurs, 0, 0, 63, 5},
      {"datagram socket: nothing", datagram, Arrival::Nothing, Icmp(0, kOurs), ReplyKind::NotOurs},
      {"raw socket: nothing", raw, Arrival::Nothing, reply, ReplyKind::NotOurs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceivedMessage message;
    message.arrival = c.arrival;
    message.length = c.receivedLength ? c.receivedLength : c.bytes.size();
    message.timeToLive = c.ancillaryTimeToLive;
    message.errorType = c.errorType;
    // The buffer is larger than what was received; what lies behind must not count.
    Bytes buffer = c.bytes;
    // In the rows with a receivedLength, the rest of the original message still lies behind that
    // length, ahead of the 0xEE filling. A reader that went by the buffer instead of
    // message.length would find a tag or body bytes that were never received.
    buffer.resize(321, 0xEE);
    const ReplyReading reading = ReadReply(buffer, message, c.kind, kOurs);
    EXPECT_EQ(reading.kind, c.expected);
    // A rejected datagram has no meaningful time-to-live, so those rows leave the expected value
    // at its default and it is not compared.
    if (c.expected != ReplyKind::NotOurs) {
      EXPECT_EQ(reading.timeToLive, c.expectedTimeToLive);
    }
  }
}

}  // namespace
}  // namespace mivora::conntest
