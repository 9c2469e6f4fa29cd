/*
 * Sends ICMP echo requests to one host and waits for what comes back. Prepare must succeed first,
 * because it opens the socket and sets the destination that the other methods use. SendEchoRequest
 * then keeps its request in request_, from which AwaitAnswer takes the tag to match and the time
 * of sending.
 */
#include "conntest/echo_exchange.h"

#include <algorithm>

#include "conntest/echo_reply.h"
#include "runtime/utf.h"
#include "sockets/host_lookup.h"
#include "zyvo/clock.h"

namespace mivora::conntest {
namespace {

constexpr int kReplyWaitMilliseconds = 1000;
// The largest datagram taken in; an answer to the 45-byte request is far
// shorter even with the IPv4 headers of an error around it.
constexpr std::size_t kReceiveBufferSize = 321;

EchoExchange::Answer Unanswered(EchoExchange::Outcome outcome) {
  EchoExchange::Answer answer;
  answer.outcome = outcome;
  return answer;
}

}  // namespace

HRESULT EchoExchange::Prepare(std::u16string_view host, BSTR* bsAddress) {
  socket_ = zyvo::sockets::IcmpSocket::Open();
  // The socket is tried before the name, so without a socket the result is E_FAIL even for a host
  // that does not resolve.
  if (!socket_) return E_FAIL;
  const std::optional<zyvo::sockets::Ipv4SocketAddress> resolved =
      zyvo::sockets::ResolveIpv4Host(zyvo::Utf16ToUtf8(host));
  if (!resolved) return E_INVALIDARG;
  destination_ = *resolved;
  if (bsAddress) {
    const std::u16string address = zyvo::Utf8ToUtf16(zyvo::sockets::DottedDecimal(destination_));
    // SysReAllocStringLen replaces the string already there, so *bsAddress must be null or a valid
    // BSTR on entry.
    if (!SysReAllocStringLen(bsAddress, address.data(), static_cast<UINT>(address.size()))) return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Affects requests sent afterwards, so it has to come before SendEchoRequest.
void EchoExchange::SetTimeToLive(int timeToLive) { socket_->SetTimeToLive(timeToLive); }

void EchoExchange::SendEchoRequest() {
  request_ = MakeEchoRequest(GetTickCount());
  socket_->SendTo(request_.bytes, destination_);
}

EchoExchange::Answer EchoExchange::AwaitAnswer() {
  // A datagram socket's requests carry the identifier the kernel gave it.
  RequestTag tag;
  // The 4 bytes skipped are the ICMP type, code and checksum; the identifier and sequence number
  // follow.
  std::copy_n(request_.bytes.begin() + 4, tag.size(), tag.begin());
  if (const auto identifier = socket_->KernelIdentifier()) std::copy(identifier->begin(), identifier->end(), tag.begin());

  std::array<std::uint8_t, kReceiveBufferSize> buffer;
  int remaining = kReplyWaitMilliseconds;
  for (;;) {
    switch (socket_->WaitReadable(remaining)) {
      case zyvo::sockets::WaitResult::Error: return Unanswered(Outcome::WaitFailed);
      case zyvo::sockets::WaitResult::Timeout: return Unanswered(Outcome::TimedOut);
      // Leaves only the switch; the loop goes on to receive.
      case zyvo::sockets::WaitResult::Ready: break;
    }
    const std::optional<zyvo::sockets::ReceivedMessage> received = socket_->Receive(buffer);
    if (!received) return Unanswered(Outcome::ReceiveFailed);
    const ReplyReading reply = ReadReply(buffer, *received, socket_->kind(), tag);
    // Messages that are not ours, such as replies to another program's pings on a raw socket, are
    // passed over. The sender is taken from the message, so it need not be destination_.
    if (reply.kind != ReplyKind::NotOurs)
      return {Outcome::Answered, received->sender, reply.timeToLive, GetTickCount() - request_.sendTime};
    // What was skipped used up the second.
    if (remaining == 0) return Unanswered(Outcome::TimedOut);
  }
}

bool EchoExchange::Close() { return socket_->Close(); }

}  // namespace mivora::conntest
