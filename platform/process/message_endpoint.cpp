#include "process/message_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "files/descriptor.h"
#include "folders/known_folders.h"
#include "process/start_program.h"

namespace zyvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using files::Descriptor;

constexpr char kMagic[4] = {'Z', 'Y', 'C', 'D'};
constexpr std::size_t kHeaderSize = 16;
constexpr std::chrono::milliseconds kSenderPatience{500};

bool SafeNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

std::string Escaped(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (SafeNameByte(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string EndpointFolder() { return folders::UserRuntime() + "/zyvo-endpoints"; }

// The endpoint folder exists as a real folder of this user, open to nobody else.
bool PrepareEndpointFolder() {
  const std::string folder = EndpointFolder();
  if (!folders::EnsureFolder(folder, 0700)) return false;
  struct stat st {};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

bool SocketAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size());
  return true;
}

std::optional<ucred> PeerOf(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return std::nullopt;
  return peer;
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd watch{fd, events, 0};
    const int polled = poll(&watch, 1, static_cast<int>(left));
    if (polled > 0) return true;
    if (polled == 0 || errno != EINTR) return false;
  }
}

bool ReceiveAll(int fd, std::uint8_t* bytes, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const ssize_t n = recv(fd, bytes, size, 0);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n == 0) {
      return false;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd, POLLIN, deadline)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool SendAll(int fd, const std::uint8_t* bytes, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n >= 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

void PutLittleEndian(std::uint8_t* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLittleEndian(const std::uint8_t* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return value;
}

enum class Connection { Connected, Nothing, Busy };

Connection ConnectOnce(const sockaddr_un& address, Descriptor& socket) {
  socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return Connection::Nothing;
  while (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    // A full backlog: the endpoint lives, with other senders waiting.
    return errno == EAGAIN ? Connection::Busy : Connection::Nothing;
  }
  return Connection::Connected;
}

// A connection to the endpoint at path whose owner runs as this user, tried
// again while the endpoint is busy until the deadline (Busy after it).
Connection ConnectToOwnUser(const std::string& path, Clock::time_point deadline, Descriptor& socket, ucred* owner) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return Connection::Nothing;
  Connection connection;
  while ((connection = ConnectOnce(address, socket)) == Connection::Busy) {
    if (Clock::now() >= deadline) return Connection::Busy;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (connection != Connection::Connected) return connection;
  const std::optional<ucred> peer = PeerOf(socket.get());
  if (!peer || peer->uid != geteuid()) return Connection::Nothing;
  *owner = *peer;
  return Connection::Connected;
}

}  // namespace

std::string EndpointPath(const std::string& windowClass, const std::string& title) {
  return EndpointFolder() + "/" + Escaped(windowClass) + "@" + Escaped(title);
}

MessageEndpoint::Status MessageEndpoint::Create(const std::string& windowClass, const std::string& title,
                                                std::unique_ptr<MessageEndpoint>* endpoint) {
  endpoint->reset();
  if (!PrepareEndpointFolder()) return Status::Failed;
  const std::string path = EndpointPath(windowClass, title);
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return Status::Failed;

  // Whoever holds the lock owns the endpoint; a socket file without a holder
  // is what a crashed owner left.
  Descriptor lock(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.get() < 0) return Status::Failed;
  if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Status::InUse : Status::Failed;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return Status::Failed;

  Descriptor listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listening.get() < 0) return Status::Failed;
  if (bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return Status::Failed;
  struct stat st {};
  if (chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &st) != 0 || listen(listening.get(), 16) != 0) {
    unlink(path.c_str());
    return Status::Failed;
  }

  std::unique_ptr<MessageEndpoint> made(new MessageEndpoint());
  made->listening_ = listening.release();
  made->lock_ = lock.release();
  made->path_ = path;
  made->socketInode_ = st.st_ino;
  *endpoint = std::move(made);
  TellStarterReady();
  return Status::Created;
}

MessageEndpoint::~MessageEndpoint() {
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0 && st.st_ino == socketInode_) unlink(path_.c_str());
  close(listening_);
  close(lock_);
}

bool MessageEndpoint::ServeOne(const Handler& handler) {
  Descriptor sender(accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (sender.get() < 0) return false;
  const std::optional<ucred> peer = PeerOf(sender.get());
  if (!peer) return false;
  const Clock::time_point deadline = Clock::now() + kSenderPatience;
  std::uint8_t header[kHeaderSize];
  if (!ReceiveAll(sender.get(), header, sizeof header, deadline)) return false;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return false;
  const std::uint64_t size = GetLittleEndian(header + 4, 4);
  if (size > kMaxCopyDataSize) return false;
  CopyDataMessage message;
  message.tag = GetLittleEndian(header + 8, 8);
  message.data.resize(size);
  if (!ReceiveAll(sender.get(), message.data.data(), message.data.size(), deadline)) return false;
  message.senderUser = peer->uid;
  message.senderProcess = peer->pid;
  std::uint8_t reply[8];
  PutLittleEndian(reply, static_cast<std::uint64_t>(handler(message)), 8);
  SendAll(sender.get(), reply, sizeof reply, Clock::now() + kSenderPatience);
  return true;
}

std::optional<FoundEndpoint> FindEndpoint(const std::string& windowClass, const std::string& title) {
  const std::string path = EndpointPath(windowClass, title);
  Descriptor socket;
  ucred owner{};
  if (ConnectToOwnUser(path, Clock::now() + kSenderPatience, socket, &owner) != Connection::Connected)
    return std::nullopt;
  return FoundEndpoint{path, owner.pid};
}

SendResult SendCopyData(const FoundEndpoint& endpoint, std::uint64_t tag, const std::vector<std::uint8_t>& data,
                        std::int64_t* reply, std::chrono::milliseconds timeout) {
  if (data.size() > kMaxCopyDataSize) return SendResult::NotAnswered;
  const Clock::time_point deadline = Clock::now() + timeout;
  Descriptor socket;
  ucred owner{};
  switch (ConnectToOwnUser(endpoint.path, deadline, socket, &owner)) {
    case Connection::Connected: break;
    case Connection::Busy: return SendResult::NotAnswered;
    case Connection::Nothing: return SendResult::NoEndpoint;
  }

  std::vector<std::uint8_t> request(kHeaderSize + data.size());
  std::memcpy(request.data(), kMagic, sizeof kMagic);
  PutLittleEndian(request.data() + 4, data.size(), 4);
  PutLittleEndian(request.data() + 8, tag, 8);
  if (!data.empty()) std::memcpy(request.data() + kHeaderSize, data.data(), data.size());
  std::uint8_t answer[8];
  if (!SendAll(socket.get(), request.data(), request.size(), deadline) ||
      !ReceiveAll(socket.get(), answer, sizeof answer, deadline))
    return SendResult::NotAnswered;
  if (reply) *reply = static_cast<std::int64_t>(GetLittleEndian(answer, 8));
  return SendResult::Delivered;
}

}  // namespace zyvo::process
