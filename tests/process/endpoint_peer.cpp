// A peer for the message endpoint tests, run as a process of its own.
//
//   endpoint_peer serve CLASS TITLE RECORD [REPLY]
//     makes the endpoint and handles messages until SIGTERM, appending
//     "TAG SIZE USER PROCESS HEX" for each to RECORD and replying REPLY
//     (default 7); exits 3 when the endpoint is in use, 1 when it fails.
//   endpoint_peer send CLASS TITLE TAG HEX
//     finds the endpoint and sends it the message; prints "delivered REPLY",
//     "no endpoint" or "not answered".
//   endpoint_peer send-raw PATH TAG HEX
//     the same message written straight onto the socket at PATH, without
//     looking at who owns it, as any program could.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "process/message_endpoint.h"

namespace {

volatile sig_atomic_t terminated = 0;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::vector<std::uint8_t> Bytes(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

int Serve(const std::string& windowClass, const std::string& title, const std::string& record, std::int64_t reply) {
  struct sigaction action {};
  action.sa_handler = [](int) { terminated = 1; };
  sigaction(SIGTERM, &action, nullptr);
  std::unique_ptr<zyvo::process::MessageEndpoint> endpoint;
  switch (zyvo::process::MessageEndpoint::Create(windowClass, title, &endpoint)) {
    case zyvo::process::MessageEndpoint::Status::Created: break;
    case zyvo::process::MessageEndpoint::Status::InUse: return 3;
    case zyvo::process::MessageEndpoint::Status::Failed: return 1;
  }
  while (!terminated) {
    endpoint->ServeOne([&](const zyvo::process::CopyDataMessage& m) {
      std::ofstream(record, std::ios::app) << m.tag << " " << m.data.size() << " " << m.senderUser << " "
                                           << m.senderProcess << " " << Hex(m.data) << std::endl;
      return reply;
    });
    usleep(5000);
  }
  return 0;
}

int Send(const std::string& windowClass, const std::string& title, std::uint64_t tag, const std::string& hex) {
  const auto endpoint = zyvo::process::FindEndpoint(windowClass, title);
  if (!endpoint) {
    std::cout << "no endpoint\n";
    return 1;
  }
  std::int64_t reply = 0;
  switch (zyvo::process::SendCopyData(*endpoint, tag, Bytes(hex), &reply, std::chrono::seconds(10))) {
    case zyvo::process::SendResult::Delivered: std::cout << "delivered " << reply << "\n"; return 0;
    case zyvo::process::SendResult::NoEndpoint: std::cout << "no endpoint\n"; return 1;
    case zyvo::process::SendResult::NotAnswered: std::cout << "not answered\n"; return 2;
  }
  return 2;
}

int SendRaw(const std::string& path, std::uint64_t tag, const std::string& hex) {
  const std::vector<std::uint8_t> data = Bytes(hex);
  std::vector<std::uint8_t> frame = {'Z', 'Y', 'C', 'D'};
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
  for (int i = 0; i < 8; ++i) frame.push_back(static_cast<std::uint8_t>(tag >> (8 * i)));
  frame.insert(frame.end(), data.begin(), data.end());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::cout << "no endpoint: " << std::strerror(errno) << "\n";
    return 1;
  }
  if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) return 2;
  std::uint8_t answer[8];
  std::size_t got = 0;
  while (got < sizeof answer) {
    const ssize_t n = recv(fd, answer + got, sizeof answer - got, 0);
    if (n <= 0) {
      std::cout << "not answered\n";
      return 2;
    }
    got += static_cast<std::size_t>(n);
  }
  std::uint64_t reply = 0;
  for (int i = 0; i < 8; ++i) reply |= static_cast<std::uint64_t>(answer[i]) << (8 * i);
  std::cout << "delivered " << static_cast<std::int64_t>(reply) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() >= 4 && words[0] == "serve")
    return Serve(words[1], words[2], words[3], words.size() > 4 ? std::stoll(words[4]) : 7);
  if (words.size() == 5 && words[0] == "send") return Send(words[1], words[2], std::stoull(words[3]), words[4]);
  if (words.size() == 4 && words[0] == "send-raw") return SendRaw(words[1], std::stoull(words[2]), words[3]);
  std::cerr << "usage: endpoint_peer serve|send|send-raw ...\n";
  return 2;
}
