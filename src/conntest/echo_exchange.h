// The ICMP side of Ping and TraceRoute: one socket to one destination, echo
// requests sent on it one at a time, and the wait of up to one second for the
// answer to the latest one.
//
// The socket is a raw ICMP socket, or an ICMP datagram socket where raw ones
// are refused (sockets/icmp_socket.h); both give the same answers. It is
// closed by Close or, on every other way out, when the exchange goes.
#pragma once

#include <memory>
#include <string_view>

#include "conntest/echo_request.h"
#include "sockets/icmp_socket.h"
#include "zyvo/automation.h"

namespace mivora::conntest {

class EchoExchange {
 public:
  // Opens the socket (none to be had: E_FAIL) and resolves the host, a name
  // or a dotted-decimal address, to its first IPv4 address (it does not
  // resolve: E_INVALIDARG). Then, unless bsAddress is null, replaces
  // *bsAddress with the destination in dotted-decimal form.
  HRESULT Prepare(std::u16string_view host, BSTR* bsAddress);

  const zyvo::sockets::Ipv4SocketAddress& destination() const { return destination_; }

  void SetTimeToLive(int timeToLive);

  // Sends a new echo request stamped with the current tick count; whether
  // the send worked shows only in the answer that does not come.
  void SendEchoRequest();

  enum class Outcome { WaitFailed, TimedOut, ReceiveFailed, Answered };
  struct Answer {
    Outcome outcome = Outcome::TimedOut;
    zyvo::sockets::Ipv4SocketAddress sender;  // Answered: who answered (the destination, or a router on the way)
    int timeToLive = 0;                       // Answered: the time-to-live of the answer
    DWORD roundTripMilliseconds = 0;          // Answered: tick count now less the request's send time
  };
  // Waits up to one second for the answer to the latest request, skipping
  // everything that is not one (conntest/echo_reply.h).
  Answer AwaitAnswer();

  // False when the system reports a failure closing the socket.
  bool Close();

 private:
  std::unique_ptr<zyvo::sockets::IcmpSocket> socket_;
  zyvo::sockets::Ipv4SocketAddress destination_;
  EchoRequest request_{};
};

}  // namespace mivora::conntest
