// PostUrlEncodedForm against the emulator: the proxy probe, the headers and
// body on the wire, the saved reply whatever its status, and the failures.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "net/post_form.h"
#include "post_fixture.h"
#include "ui/dialog.h"
#include "ui/scripted_session.h"

namespace mivora::signin::testing {
namespace {

using net::PostFormResult;
using zyvo::Utf8ToUtf16;

// A server that keeps the raw text of each request it receives (headers and
// Content-Length body bytes) and answers each with an empty 200, closing the
// connection. The emulator's HTTP library drops header fields with an empty
// value, so what must be seen byte for byte is seen here.
class RawRecorder {
 public:
  // The argument is the number of connections to serve, one request on each. A post takes two, the
  // probe and the form.
  explicit RawRecorder(int expected) : listener_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still zero here, which lets the system choose a free one; getsockname then reads
    // it back.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 4);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // The thread starts last, when the socket is listening and the port is known. It fills
    // requests_ without a lock, so the list may be read only after the thread has been joined.
    thread_ = std::thread([this, expected] {
      for (int i = 0; i < expected; ++i) requests_.push_back(TakeOne());
    });
  }
  ~RawRecorder() {
    // Shutting the socket down wakes a thread that still waits in accept; without it the join
    // would hang when fewer requests came than expected. The socket is closed after the join, so
    // its number cannot be reused while the thread still works with it.
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  // Once the client has its replies: waits until the last one is recorded.
  std::vector<std::string> TakeRequests() {
    // Call this once, as a thread cannot be joined twice. It blocks until the expected number of
    // requests has been taken.
    thread_.join();
    return requests_;
  }

 private:
  std::string TakeOne() {
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) return "";
    std::string text;
    char buffer[4096];
    for (;;) {
      // A request is complete when the blank line has come and as many bytes follow it as
      // Content-Length says. The form has "Content-Length: 9", so the text must reach end + 4 + 9;
      // the 16 skips the header name, its colon and the blank. Without the header, or when the
      // name turns up only in the body, the length counts as 0.
      const std::size_t end = text.find("\r\n\r\n");
      const std::size_t length = text.find("Content-Length: ");
      if (end != std::string::npos &&
          text.size() >= end + 4 + (length < end ? std::stoul(text.substr(length + 16)) : 0))
        break;
      const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
      // If the client closes early or the read fails, what has come so far is recorded as the
      // request.
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    // The body has five bytes, and the test looks for exactly these in the reply file.
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nsaved";
    // If the client has already gone, a plain send would raise SIGPIPE and end the whole test
    // process; the flag turns that into an error return.
    send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(connection);
    return text;
  }

  int listener_;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::string> requests_;
};

class PostFormTest : public PostFixture {
 protected:
  void SetUp() override {
    PostFixture::SetUp();
    // Both answers carry an error status, so a saved reply shows that the status does not matter.
    // The bodies differ, so the file also tells whether the reply to the probe or the one to the
    // form was kept.
    portal.AddService("POST", "/form", [](const httplib::Request& req, httplib::Response& res) {
      res.status = req.body.empty() ? 400 : 500;
      res.set_content(req.body.empty() ? "probe" : "reply to " + req.body, "text/plain");
    });
  }
  // The form text is nine bytes long and already escaped. It must arrive unchanged: a second
  // escaping would turn %26 into %2526, and decoding it would give a bare ampersand.
  PostFormResult Post(const std::string& url, const std::u16string& referer, const std::string& replyFile) {
    return net::PostUrlEncodedForm(net::MakeWebContext(), u"form agent", Utf8ToUtf16(url), referer,
                                   u"a=1&b=%26", replyFile);
  }
};

TEST_F(PostFormTest, ProbeThenFormWithRefererLineAndTheReplySavedWhateverItsStatus) {
  struct Case {
    std::string base;
    std::u16string referer;
    std::string refererOnTheWire;
  };
  // The two cases cover plain HTTP with a referer and HTTPS without one.
  for (const Case& c : {Case{portal.HttpUrl(), u"http://ref.example/x", "http://ref.example/x"},
                        Case{portal.HttpsUrl(), u"", ""}}) {
    SCOPED_TRACE(c.base);
    portal.ClearRequests();
    const std::string reply = TempPath("reply.txt");
    std::ofstream(reply) << "old content that is longer than the reply, to be truncated";
    ASSERT_EQ(Post(c.base + "/form?f=json", c.referer, reply), net::PostFormSaved);
    EXPECT_EQ(Contents(reply), "reply to a=1&b=%26") << "a 500 reply is saved like any other";

    const auto requests = portal.Requests();
    // This is an ASSERT because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "") << "the proxy probe comes first, empty";
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
    const auto& form = requests[1];
    EXPECT_EQ(form.method, "POST");
    EXPECT_EQ(form.target, "/form?f=json");
    EXPECT_EQ(form.body, "a=1&b=%26");
    EXPECT_EQ(form.Header("Content-Length"), "9");
    EXPECT_EQ(form.Header("Content-Type"), "application/x-www-form-urlencoded");
    // For the empty referer this cannot tell an empty line from a missing one;
    // AnEmptyRefererIsSentAsAnEmptyLine settles that with the raw text.
    EXPECT_EQ(form.Header("Referer"), c.refererOnTheWire);
    EXPECT_EQ(form.Header("User-Agent"), "form agent");
  }
}

// A modeless window of the posting thread with one button: the clicks it
// hears are the messages the post dispatched.
class ClickCounter final : public zyvo::ui::Dialog {
 public:
  static constexpr int kButton = 1;
  int clicks = 0;
  bool Open() { return Create(kTemplate, nullptr); }

 protected:
  void OnCommand(int id, int notification) override {
    if (id == kButton && notification == zyvo::ui::BN_CLICKED) ++clicks;
  }

 private:
  static constexpr zyvo::resources::DialogControl kButtonControl{
      kButton, u"Button", u"Click", 0x50010000u /* WS_CHILD | WS_VISIBLE | WS_TABSTOP */, 0, 4, 4, 40, 14};
  static constexpr zyvo::resources::DialogTemplate kTemplate{
      901, 0x90C00000u /* WS_POPUP | WS_VISIBLE | WS_CAPTION */, 0, 0, 0, 60, 30, u"Counter", nullptr, 0, 0, 0, 0,
      &kButtonControl, 1};
};

TEST_F(PostFormTest, WhileThePortalIsSlowThePostDispatchesTheThreadsPendingMessages) {
  // The script finds the window by the number 901 of its template and the button by its id 1. The
  // session is set up before the window opens.
  zyvo::ui::ScriptedSession session("dialog 901\n  click 1\n  click 1\n  click 1\nend\n");
  ClickCounter window;
  // The window is modeless and the test runs no message loop of its own, so the clicks wait until
  // the post dispatches them.
  ASSERT_TRUE(window.Open());
  // The probe and the form each wait half a second for their answer.
  const std::string reply = TempPath("reply.txt");
  ASSERT_EQ(Post(portal.HttpUrl() + "/form?fault_delay_ms=500", u"", reply), net::PostFormSaved);
  EXPECT_EQ(window.clicks, 3) << "the waits dispatched the three pending clicks";
  EXPECT_EQ(Contents(reply), "reply to a=1&b=%26");
}

TEST_F(PostFormTest, AnEmptyRefererIsSentAsAnEmptyLine) {
  const std::string reply = TempPath("reply.txt");
  RawRecorder recorder(2);
  ASSERT_EQ(Post("http://127.0.0.1:" + std::to_string(recorder.port()) + "/form", u"", reply), net::PostFormSaved);
  const std::vector<std::string> requests = recorder.TakeRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].find("Referer"), std::string::npos) << requests[0];
  EXPECT_TRUE(requests[0].starts_with("POST /form HTTP/1.0\r\n")) << requests[0];
  // The colon is followed directly by the line end, with no blank between them.
  EXPECT_NE(requests[1].find("\r\nReferer:\r\n"), std::string::npos) << requests[1];
  EXPECT_TRUE(requests[1].ends_with("\r\n\r\na=1&b=%26")) << requests[1];
  EXPECT_EQ(Contents(reply), "saved");
}

TEST_F(PostFormTest, FailuresSendNoFormAndLeaveNoReply) {
  // The parent folders do not exist, so the file cannot be created.
  const std::string missingFolder = TempPath("no/such/folder/reply.txt");
  struct Case {
    std::string name, url;
    std::u16string referer;
    std::string replyFile;
    PostFormResult result;
    std::size_t requestsReceived;
  };
  // The ftp address uses the portal's real HTTP port, so a request sent in spite of the scheme
  // would be counted. The referer with a line break would add a header line of its own; it is
  // refused before even the probe goes out. The last two cases fail only after the probe and the
  // form have both arrived, hence their count of 2.
  const Case cases[] = {
      {"another scheme", "ftp://127.0.0.1:" + std::to_string(portal.HttpPort()) + "/form", u"", TempPath("r1"),
       net::PostFormUnsupportedScheme, 0},
      {"not a URL", "no scheme at all", u"", TempPath("r2"), net::PostFormFailed, 0},
      {"nobody listens", "http://127.0.0.1:1/form", u"", TempPath("r3"), net::PostFormFailed, 0},
      {"referer breaks the line", portal.HttpUrl() + "/form", u"a\r\nX-Injected: 1", TempPath("r4"),
       net::PostFormFailed, 0},
      {"reply file cannot be made", portal.HttpUrl() + "/form", u"", missingFolder, net::PostFormFailed, 2},
      {"reply body is cut", portal.HttpUrl() + "/form?fault_status=200&fault_cut=3", u"", TempPath("r5"),
       net::PostFormFailed, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.ClearRequests();
    EXPECT_EQ(Post(c.url, c.referer, c.replyFile), c.result);
    EXPECT_EQ(portal.Requests().size(), c.requestsReceived);
    // The cases that sent nothing must not have created the reply file. For the two that reached
    // the portal, the result and the count are all that is checked.
    if (c.requestsReceived < 2) {
      EXPECT_FALSE(std::filesystem::exists(c.replyFile));
    }
  }
}

}  // namespace
}  // namespace mivora::signin::testing
