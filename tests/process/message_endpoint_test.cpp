/*
 * Checks the message endpoint between real processes: a peer program serves a class and title, and
 * the test process looks the endpoint up and sends to it. The peer appends a line to a record file
 * for each message it handles, and the tests read that file back to see what arrived. StartPeer
 * returns after the endpoint can be found or its wait has failed, so the sends that follow do not
 * race the peer's start. Peers are ended with SIGTERM for an orderly exit, or with SIGKILL where a
 * test needs an owner that could not clean up.
 */
#include "process/message_endpoint.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "build_paths.h"
#include "process/start_program.h"
#include "processes.h"
#include "run_program.h"
#include "temp_profile.h"

namespace {

using zyvo::process::FindEndpoint;
using zyvo::process::MessageEndpoint;
using zyvo::process::SendCopyData;
using zyvo::process::SendResult;
using zyvo::testing::WaitUntil;

// A file that does not exist gives no lines. The peer writes its line before it returns the reply,
// so the record can be read as soon as a message has been answered.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Peers serving endpoints in processes of their own, ended with the test.
class MessageEndpointTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, and waits for each peer, so none is still writing to
  // the record when the profile goes.
  ~MessageEndpointTest() override {
    for (pid_t pid : peers_) {
      kill(pid, SIGTERM);
      zyvo::testing::WaitForExit(pid);
    }
  }

  // A peer serving class and title; its pid once its endpoint answers.
  pid_t StartPeer(const std::string& windowClass, const std::string& title, const std::string& reply = "7") {
    const pid_t pid = zyvo::testing::SpawnChild(zyvo::testing::BuildProgram("endpoint_peer"),
                                                {"serve", windowClass, title, record, reply});
    // Noted before the wait, so a peer that fails to make its endpoint is still ended by the
    // destructor.
    peers_.push_back(pid);
    EXPECT_TRUE(WaitUntil([&] {
      const auto found = FindEndpoint(windowClass, title);
      // Comparing the owner keeps an endpoint of the same name in another process from passing for
      // this peer's.
      return found && found->ownerProcess == pid;
    })) << "the peer made no endpoint";
    return pid;
  }

  // Gives the receiver's reply, or -1 when no endpoint was found. The checks are non-fatal, so the
  // caller's own comparison still runs and fails too.
  std::int64_t Deliver(const std::string& windowClass, const std::string& title, std::uint64_t tag,
                       const std::vector<std::uint8_t>& data) {
    const auto found = FindEndpoint(windowClass, title);
    EXPECT_TRUE(found);
    std::int64_t reply = -1;
    if (found) {
      EXPECT_EQ(SendCopyData(*found, tag, data, &reply, std::chrono::seconds(10)), SendResult::Delivered);
    }
    return reply;
  }

  // A socket connected straight to the endpoint, past the sender's checks.
  static int ConnectRaw(const std::string& windowClass, const std::string& title) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = zyvo::process::EndpointPath(windowClass, title);
    // The address starts zeroed and the copy stops one byte short, so the path stays terminated
    // even if it has to be cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The caller owns the descriptor and closes it.
    return fd;
  }

  // Has to stay declared before record, whose initializer asks it for a path.
  zyvo::testing::TempProfile profile;
  const std::string record = profile.Path("tmp/record");
  std::vector<pid_t> peers_;
};

// The receiver gets tag and bytes as sent, and learns the sender's user and
// process from the socket; the sender gets the receiver's result.
TEST_F(MessageEndpointTest, OneMessageThereAndItsReplyBack) {
  StartPeer("Some Class", "The/Title", "-42");
  const std::vector<std::uint8_t> data = {0x00, 0x01, 0xFE, 0xFF};
  // The eight bytes of the tag all differ, so a swapped or dropped byte would change the decimal
  // number in the record. The data holds a zero and values above 0x7F, and the negative reply
  // shows that the sign survives.
  EXPECT_EQ(Deliver("Some Class", "The/Title", 0x1122334455667788u, data), -42);
  // A message may be empty with tag 0; its line in the record then ends in a blank, with no hex
  // after it.
  EXPECT_EQ(Deliver("Some Class", "The/Title", 0, {}), -42);
  EXPECT_EQ(Lines(record), (std::vector<std::string>{
                               "1234605616436508552 4 " + std::to_string(geteuid()) + " " + std::to_string(getpid()) +
                                   " 0001feff",
                               "0 0 " + std::to_string(geteuid()) + " " + std::to_string(getpid()) + " "}));
  // The blank and the slash are percent-encoded; a bare slash would split the name into a folder
  // and a file.
  EXPECT_EQ(std::filesystem::path(zyvo::process::EndpointPath("Some Class", "The/Title")).filename(),
            "Some%20Class@The%2FTitle");
}

TEST_F(MessageEndpointTest, NoEndpointIsFoundWhereNoneLives) {
  EXPECT_FALSE(FindEndpoint("Nobody", "Here"));
  // With one endpoint alive, a lookup that differs in the title, or just in the case of the class,
  // still finds nothing.
  StartPeer("Somebody", "Here");
  EXPECT_FALSE(FindEndpoint("Somebody", "Elsewhere"));
  EXPECT_FALSE(FindEndpoint("somebody", "Here"));
}

// One live endpoint per class and title; what a killed owner left is
// replaced by the next one.
TEST_F(MessageEndpointTest, OneOwnerAndTheStaleOneReplaced) {
  const pid_t first = StartPeer("Single", "One");
  // Spawned directly because this peer is expected to exit with 3; StartPeer would wait for an
  // endpoint that it owns.
  const pid_t second = zyvo::testing::SpawnChild(zyvo::testing::BuildProgram("endpoint_peer"),
                                                 {"serve", "Single", "One", record});
  EXPECT_EQ(zyvo::testing::WaitForExit(second), 3) << "in use";
  std::unique_ptr<MessageEndpoint> here;
  EXPECT_EQ(MessageEndpoint::Create("Single", "One", &here), MessageEndpoint::Status::InUse);
  EXPECT_EQ(FindEndpoint("Single", "One")->ownerProcess, first);

  // SIGKILL cannot be caught, so the owner has no chance to remove its socket.
  kill(first, SIGKILL);
  zyvo::testing::WaitForExit(first);
  const std::string path = zyvo::process::EndpointPath("Single", "One");
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << "a crash leaves the socket";
  // The socket file is still there, so finding an endpoint depends on a live owner and not on the
  // file.
  EXPECT_FALSE(FindEndpoint("Single", "One"));
  ASSERT_EQ(MessageEndpoint::Create("Single", "One", &here), MessageEndpoint::Status::Created);
  const auto found = FindEndpoint("Single", "One");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->ownerProcess, getpid());
  // Read and write for the owner alone, mode 0600.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  here.reset();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << "removed by its owner";
}

// Senders that break the frame, stall or send too much are dropped; the next
// sender is served.
TEST_F(MessageEndpointTest, BrokenSendersDoNotStopTheReceiver) {
  StartPeer("Sturdy", "Peer");
  // The frame is four letters, the data size in four bytes and the tag in eight, lowest byte
  // first. This one announces 5 bytes but is sent with 3. The explicit length of 4 keeps the zero
  // bytes that would otherwise end the literal.
  const std::string header = std::string("ZYCD") + std::string("\x05\x00\x00\x00", 4) + std::string(8, '\0');
  // 01 00 10 00 reads as 0x00100001, a size of 1,048,577 bytes.
  const std::string tooLarge = std::string("ZYCD") + std::string("\x01\x00\x10\x00", 4) + std::string(8, '\0');
  for (const std::string& bytes : {std::string("not a frame at all"), header + "abc", tooLarge, std::string()}) {
    const int fd = ConnectRaw("Sturdy", "Peer");
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    close(fd);
  }
  // One that connects and says nothing until it is dropped.
  const int silent = ConnectRaw("Sturdy", "Peer");
  // The silent connection was made first, yet this message must be answered within the ten seconds
  // Deliver allows.
  EXPECT_EQ(Deliver("Sturdy", "Peer", 9, {1}), 7);
  char byte;
  // The read blocks until the receiver closes its end, which shows as 0.
  EXPECT_EQ(recv(silent, &byte, 1, 0), 0) << "the silent sender was dropped";
  close(silent);
  // Just the message from Deliver reached the handler; none of the broken ones did.
  EXPECT_EQ(Lines(record).size(), 1u);

  const auto found = FindEndpoint("Sturdy", "Peer");
  std::int64_t reply = 0;
  // One byte over the limit is not delivered, even though the peer is alive.
  EXPECT_EQ(SendCopyData(*found, 1, std::vector<std::uint8_t>(zyvo::process::kMaxCopyDataSize + 1), &reply,
                         std::chrono::seconds(5)),
            SendResult::NotAnswered);
}

// The sending side of a receiver that is gone.
TEST_F(MessageEndpointTest, AReceiverThatWentAwayIsNoEndpoint) {
  const pid_t peer = StartPeer("Going", "Away");
  const auto found = FindEndpoint("Going", "Away");
  ASSERT_TRUE(found);
  kill(peer, SIGKILL);
  // Waiting makes sure the process is gone before the send, which must notice this itself, since
  // found was filled in while the owner lived.
  zyvo::testing::WaitForExit(peer);
  std::int64_t reply = 0;
  EXPECT_EQ(SendCopyData(*found, 1, {1}, &reply, std::chrono::seconds(5)), SendResult::NoEndpoint);
}

}  // namespace
