#include "sockets/icmp_socket.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zyvo::sockets {
namespace {

sockaddr_in SocketAddressOf(const Ipv4SocketAddress& address) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(address.port);
  std::memcpy(&result.sin_addr, address.address.data(), 4);
  return result;
}

Ipv4SocketAddress AddressOf(const sockaddr_in& address) {
  Ipv4SocketAddress result;
  std::memcpy(result.address.data(), &address.sin_addr, 4);
  result.port = ntohs(address.sin_port);
  return result;
}

std::int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// A datagram socket learns of an ICMP error through the error queue and, once
// more, as the socket's pending error, which a plain receive reports instead
// of data. Such a receive has nothing to hand over.
bool IsReportedNetworkError(int error) {
  switch (error) {
    case EAGAIN:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EPROTO:
    case EMSGSIZE:
    case EACCES:
    case EOPNOTSUPP:
    case ENONET:
      return true;
    default:
      return false;
  }
}

// What the error queue says of an ICMP error: where it came from, its type
// and code, and the host that sent it.
struct QueuedError {
  sock_extended_err error;
  sockaddr_in offender;
};

// The time-to-live and the queued error among the ancillary data of a receive.
void ReadAncillary(msghdr& header, ReceivedMessage& message, std::optional<QueuedError>* queuedError) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
    if (c->cmsg_level != SOL_IP) continue;
    if (c->cmsg_type == IP_TTL && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
      std::memcpy(&message.timeToLive, CMSG_DATA(c), sizeof(int));
    } else if (c->cmsg_type == IP_RECVERR && queuedError &&
               c->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err) + sizeof(sockaddr_in))) {
      const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
      QueuedError& queued = queuedError->emplace();
      std::memcpy(&queued.error, error, sizeof queued.error);
      std::memcpy(&queued.offender, SO_EE_OFFENDER(error), sizeof queued.offender);
    }
  }
}

// One receive that does not wait, from the error queue with MSG_ERRQUEUE in
// flags: the bytes into buffer, their length, sender and time-to-live into
// message, and, when queuedError is given, the queued error the kernel put
// beside them. False, with errno telling why, when the receive fails.
bool ReceiveOnce(int descriptor, int flags, std::span<std::uint8_t> buffer, ReceivedMessage& message,
                 std::optional<QueuedError>* queuedError) {
  sockaddr_in from{};
  iovec piece{buffer.data(), buffer.size()};
  alignas(cmsghdr) unsigned char control[512];
  msghdr header{};
  header.msg_name = &from;
  header.msg_namelen = sizeof from;
  header.msg_iov = &piece;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  const ssize_t received = recvmsg(descriptor, &header, flags | MSG_DONTWAIT);
  if (received < 0) return false;
  message.length = static_cast<std::size_t>(received);
  message.sender = AddressOf(from);
  ReadAncillary(header, message, queuedError);
  return true;
}

}  // namespace

std::unique_ptr<IcmpSocket> IcmpSocket::Open() {
  int descriptor = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (descriptor >= 0) return std::unique_ptr<IcmpSocket>(new IcmpSocket(descriptor, IcmpSocketKind::Raw));
  descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (descriptor < 0) return nullptr;
  const int on = 1;
  if (setsockopt(descriptor, SOL_IP, IP_RECVTTL, &on, sizeof on) != 0 ||
      setsockopt(descriptor, SOL_IP, IP_RECVERR, &on, sizeof on) != 0) {
    close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<IcmpSocket>(new IcmpSocket(descriptor, IcmpSocketKind::Datagram));
}

IcmpSocket::~IcmpSocket() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool IcmpSocket::SetTimeToLive(int timeToLive) {
  return setsockopt(descriptor_, SOL_IP, IP_TTL, &timeToLive, sizeof timeToLive) == 0;
}

bool IcmpSocket::BindToIdentifier(std::span<const std::uint8_t> message) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // The kernel writes the bound port, in network order, as the identifier, so
  // the identifier's two bytes as they stand are the port's bytes.
  std::memcpy(&local.sin_port, message.data() + 4, 2);
  if (bind(descriptor_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    if (errno != EADDRINUSE) return false;
    local.sin_port = 0;
    if (bind(descriptor_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
  }
  socklen_t length = sizeof local;
  if (getsockname(descriptor_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
  std::array<std::uint8_t, 2> identifier;
  std::memcpy(identifier.data(), &local.sin_port, 2);
  kernelIdentifier_ = identifier;
  return true;
}

bool IcmpSocket::SendTo(std::span<const std::uint8_t> message, const Ipv4SocketAddress& destination) {
  if (message.size() < 8) return false;
  if (kind_ == IcmpSocketKind::Datagram && !kernelIdentifier_ && !BindToIdentifier(message)) return false;
  const sockaddr_in to = SocketAddressOf(destination);
  const ssize_t sent = sendto(descriptor_, message.data(), message.size(), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent == static_cast<ssize_t>(message.size());
}

WaitResult IcmpSocket::WaitReadable(int& remainingMilliseconds) {
  const std::int64_t deadline = MonotonicMilliseconds() + (remainingMilliseconds > 0 ? remainingMilliseconds : 0);
  for (;;) {
    const std::int64_t left = deadline - MonotonicMilliseconds();
    remainingMilliseconds = left > 0 ? static_cast<int>(left) : 0;
    pollfd watched{descriptor_, POLLIN, 0};
    const int ready = poll(&watched, 1, remainingMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    const std::int64_t after = deadline - MonotonicMilliseconds();
    remainingMilliseconds = after > 0 ? static_cast<int>(after) : 0;
    if (ready < 0 || (watched.revents & POLLNVAL)) return WaitResult::Error;
    // POLLERR: an ICMP error waits in the error queue of a datagram socket.
    return ready == 0 ? WaitResult::Timeout : WaitResult::Ready;
  }
}

std::optional<ReceivedMessage> IcmpSocket::ReceiveQueuedError(std::span<std::uint8_t> buffer) {
  ReceivedMessage message;
  std::optional<QueuedError> queued;
  if (!ReceiveOnce(descriptor_, MSG_ERRQUEUE, buffer, message, &queued)) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceivedMessage{};
    return std::nullopt;
  }
  if (!queued || queued->error.ee_origin != SO_EE_ORIGIN_ICMP) return ReceivedMessage{};
  message.arrival = Arrival::IcmpError;
  message.sender = AddressOf(queued->offender);
  message.errorType = queued->error.ee_type;
  message.errorCode = queued->error.ee_code;
  return message;
}

std::optional<ReceivedMessage> IcmpSocket::Receive(std::span<std::uint8_t> buffer) {
  if (kind_ == IcmpSocketKind::Datagram) {
    std::optional<ReceivedMessage> queued = ReceiveQueuedError(buffer);
    if (!queued || queued->arrival != Arrival::Nothing) return queued;
  }
  ReceivedMessage message;
  if (!ReceiveOnce(descriptor_, 0, buffer, message, nullptr)) {
    if (errno == EWOULDBLOCK || (kind_ == IcmpSocketKind::Datagram && IsReportedNetworkError(errno)))
      return ReceivedMessage{};
    return std::nullopt;
  }
  message.arrival = Arrival::Datagram;
  return message;
}

bool IcmpSocket::Close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return close(descriptor) == 0;
}

}  // namespace zyvo::sockets
