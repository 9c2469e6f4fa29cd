// ICMP over IPv4 for the connection tests: an echo request goes out, replies
// and ICMP errors come back.
//
// Two kinds of socket can carry it. A raw ICMP socket (it needs CAP_NET_RAW)
// sends the message exactly as given and receives every ICMP datagram that
// reaches the host, each with its IPv4 header in front. Where raw sockets are
// refused, an ICMP datagram socket may be had instead, if the caller's group
// lies in net.ipv4.ping_group_range: the kernel fills in the checksum and the
// identifier (the socket's bound port), hands over only the echo replies that
// carry that identifier, without their IPv4 header and with the time-to-live
// beside them, and queues the ICMP errors about the socket's requests
// (time exceeded, unreachable) apart from the replies. Receive gives each in
// the form its kind has, named by Arrival, and leaves reading the bytes to the
// caller.
//
// A socket belongs to one thread at a time. Nothing here keeps state across
// sockets; every wait is bounded by the caller's timeout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "runtime/internal_api.h"
#include "sockets/ipv4_address.h"

namespace zyvo::sockets {

enum class IcmpSocketKind { Raw, Datagram };

enum class WaitResult { Error, Timeout, Ready };

enum class Arrival {
  // A datagram. Raw socket: the IPv4 header, then the ICMP message. Datagram
  // socket: an echo reply for this socket's identifier, the ICMP message alone.
  Datagram,
  // Datagram socket only: an ICMP error about one of this socket's requests.
  // The buffer holds the request as it went out (its ICMP header first, with
  // the identifier the kernel wrote); sender is the host that sent the error.
  IcmpError,
  // Nothing to hand over after all: the queue was empty, or the entry was a
  // local error rather than a message from the network.
  Nothing,
};

struct ReceivedMessage {
  Arrival arrival = Arrival::Nothing;
  std::size_t length = 0;  // bytes placed in the buffer; a longer datagram is cut to its size
  Ipv4SocketAddress sender;
  int timeToLive = -1;  // datagram socket: the time-to-live the message arrived with; -1 when not known
  std::uint8_t errorType = 0;  // IcmpError: the ICMP type and code of the error
  std::uint8_t errorCode = 0;
};

class ZYVO_INTERNAL IcmpSocket {
 public:
  // A raw ICMP socket, else an ICMP datagram socket; null when the system
  // allows neither.
  static std::unique_ptr<IcmpSocket> Open();
  // Closes the socket unless Close did.
  ~IcmpSocket();
  IcmpSocket(const IcmpSocket&) = delete;
  IcmpSocket& operator=(const IcmpSocket&) = delete;

  IcmpSocketKind kind() const { return kind_; }

  // The time-to-live of the datagrams this socket sends from now on.
  bool SetTimeToLive(int timeToLive);

  // Sends one ICMP message (header first) to the address. A datagram socket
  // is bound by its first send to the identifier in bytes 4 and 5 of the
  // message, so that the request carries it on the wire; when another socket
  // holds that identifier the kernel chooses a free one (KernelIdentifier).
  bool SendTo(std::span<const std::uint8_t> message, const Ipv4SocketAddress& destination);

  // The identifier bytes, as they stand in bytes 4 and 5 of a message, that
  // the kernel writes into every request of this datagram socket once it is
  // bound; nothing for a raw socket (or before the first send).
  std::optional<std::array<std::uint8_t, 2>> KernelIdentifier() const { return kernelIdentifier_; }

  // Waits until something can be received or remainingMilliseconds pass;
  // the time spent waiting is taken off remainingMilliseconds (down to 0),
  // so that a caller that skips what arrived can go on waiting for the rest.
  WaitResult WaitReadable(int& remainingMilliseconds);

  // Takes what is waiting without blocking; nothing when receiving fails.
  std::optional<ReceivedMessage> Receive(std::span<std::uint8_t> buffer);

  // Closes the socket; false when the system reports a failure.
  bool Close();

 private:
  IcmpSocket(int descriptor, IcmpSocketKind kind) : descriptor_(descriptor), kind_(kind) {}
  bool BindToIdentifier(std::span<const std::uint8_t> message);
  std::optional<ReceivedMessage> ReceiveQueuedError(std::span<std::uint8_t> buffer);

  int descriptor_;
  IcmpSocketKind kind_;
  std::optional<std::array<std::uint8_t, 2>> kernelIdentifier_;
};

}  // namespace zyvo::sockets
