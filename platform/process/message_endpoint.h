// Message endpoints: what a program's top-level message window is on this
// platform. A program makes an endpoint named by a class and a title; others
// find it by the same two names and send it the data-copy message, a block of
// bytes with a tag, and wait until the receiver has handled it and replied.
//
// An endpoint is a Unix stream socket in the user's runtime folder,
// EndpointPath(class, title) (mode 0600 in a folder of mode 0700), beside a
// lock file that its owner holds while it lives: one live endpoint per class
// and title; a socket file that no live owner holds (left by a program that
// crashed) is replaced by the next program that makes the endpoint. Both sides
// learn the other's user from the socket itself (SO_PEERCRED): a sender finds
// only endpoints of its own user; a receiver is told the sender's user and
// process and decides what it accepts.
//
// On the wire a message is a header of 16 bytes (the bytes "ZYCD", the data
// size as 32-bit and the tag as 64-bit unsigned numbers, little-endian) and
// the data; the reply is the receiver's 64-bit signed result, little-endian.
// Data past kMaxCopyDataSize is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::process {

inline constexpr std::size_t kMaxCopyDataSize = 1u << 20;

// The data-copy message as its receiver sees it.
struct CopyDataMessage {
  std::uint64_t tag = 0;
  std::vector<std::uint8_t> data;
  // The sender's effective user and its process, as the kernel reported them
  // when it connected; never anything the sender wrote.
  unsigned senderUser = 0;
  int senderProcess = 0;
};

// <runtime folder>/zyvo-endpoints/<class>@<title>: both names as they are,
// but for bytes other than letters, digits, '.', '_' and '-', written %XX.
ZYVO_INTERNAL std::string EndpointPath(const std::string& windowClass, const std::string& title);

// An endpoint of this process. Not for sharing between threads.
class ZYVO_INTERNAL MessageEndpoint {
 public:
  enum class Status {
    Created,
    InUse,   // another live process holds the endpoint of that class and title
    Failed,  // the runtime folder or the socket could not be made (the path
             // must stay within 107 bytes)
  };
  // Handles one message; its result is the sender's reply.
  using Handler = std::function<std::int64_t(const CopyDataMessage& message)>;

  // Makes the endpoint. The first one a process makes also tells a starter
  // waiting in StartProgramAndWaitUntilReady that the program is ready.
  static Status Create(const std::string& windowClass, const std::string& title,
                       std::unique_ptr<MessageEndpoint>* endpoint);
  // Removes the socket file (when it is still this endpoint's) and lets go
  // of the lock.
  ~MessageEndpoint();
  MessageEndpoint(const MessageEndpoint&) = delete;
  MessageEndpoint& operator=(const MessageEndpoint&) = delete;

  // A descriptor that poll() reports readable while a sender waits.
  int WaitHandle() const { return listening_; }

  // Takes one waiting sender, if any, reads its message (a sender that does
  // not send a whole one within half a second is dropped, as is one whose
  // header is wrong or whose data is too large), hands it to handler and
  // sends the result back. Returns at once when no sender waits. true when a
  // message was handled.
  bool ServeOne(const Handler& handler);

 private:
  MessageEndpoint() = default;
  int listening_ = -1;
  int lock_ = -1;
  std::string path_;
  unsigned long long socketInode_ = 0;
};

// A live endpoint of this process's user.
struct FoundEndpoint {
  std::string path;
  int ownerProcess = 0;  // the process that made it
};

// The endpoint of that class and title when one answers and its owner runs as
// this process's effective user; nothing otherwise.
ZYVO_INTERNAL std::optional<FoundEndpoint> FindEndpoint(const std::string& windowClass, const std::string& title);

enum class SendResult {
  Delivered,    // the receiver handled the message; *reply holds its result
  NoEndpoint,   // nothing of this user answers there any more
  NotAnswered,  // no reply within the time given (or the receiver dropped it)
};

// Sends the data-copy message and waits, at most for timeout, until the
// receiver has handled it.
ZYVO_INTERNAL SendResult SendCopyData(const FoundEndpoint& endpoint, std::uint64_t tag,
                                      const std::vector<std::uint8_t>& data, std::int64_t* reply,
                                      std::chrono::milliseconds timeout);

}  // namespace zyvo::process
