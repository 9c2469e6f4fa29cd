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

// The time-to-live and the queued error among the ancillary data of a receive.
void ReadAncillary(msghdr& header, ReceivedMessage& message, const sock_extended_err** queuedError) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
    if (c->cmsg_level != SOL_IP) continue;
    if (c->cmsg_type == IP_TTL && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
      std::memcpy(&message.timeToLive, CMSG_DATA(c), sizeof(int));
    } else if (c->cmsg_type == IP_RECVERR && queuedError &&
               c->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err) + sizeof(sockaddr_in))) {
      *queuedError = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
    }
  }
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
  const ssize_t received = recvmsg(descriptor_, &header, MSG_ERRQUEUE | MSG_DONTWAIT);
  if (received < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceivedMessage{};
    return std::nullopt;
  }
  ReceivedMessage message;
  message.length = static_cast<std::size_t>(received);
  const sock_extended_err* error = nullptr;
  ReadAncillary(header, message, &error);
  if (!error || error->ee_origin != SO_EE_ORIGIN_ICMP) return ReceivedMessage{};
  sockaddr_in offender;
  std::memcpy(&offender, SO_EE_OFFENDER(error), sizeof offender);
  message.arrival = Arrival::IcmpError;
  message.sender = AddressOf(offender);
  message.errorType = error->ee_type;
  message.errorCode = error->ee_code;
  return message;
}

std::optional<ReceivedMessage> IcmpSocket::Receive(std::span<std::uint8_t> buffer) {
  if (kind_ == IcmpSocketKind::Datagram) {
    std::optional<ReceivedMessage> queued = ReceiveQueuedError(buffer);
    if (!queued || queued->arrival != Arrival::Nothing) return queued;
  }
  sockaddr_in from{};
  iovec piece{buffer.data(), buffer.size()};
  alignas(cmsghdr) unsigned char control[128];
  msghdr header{};
  header.msg_name = &from;
  header.msg_namelen = sizeof from;
  header.msg_iov = &piece;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  const ssize_t received = recvmsg(descriptor_, &header, MSG_DONTWAIT);
  if (received < 0) {
    if (errno == EWOULDBLOCK || (kind_ == IcmpSocketKind::Datagram && IsReportedNetworkError(errno)))
      return ReceivedMessage{};
    return std::nullopt;
  }
  ReceivedMessage message;
  message.arrival = Arrival::Datagram;
  message.length = static_cast<std::size_t>(received);
  message.sender = AddressOf(from);
  ReadAncillary(header, message, nullptr);
  return message;
}

bool IcmpSocket::Close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return close(descriptor) == 0;
}

}  // namespace zyvo::sockets
