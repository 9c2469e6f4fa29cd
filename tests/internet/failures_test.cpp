// Network failures, handle misuse and what the thread learns about them:
// its last error, the last response information and the error texts.
#include <gtest/gtest.h>

#include <thread>

#include "internet_test_support.h"
#include "loopback_sockets.h"

namespace {

using namespace zyvo::testing;

// Provokes failures one at a time and checks which code, response text and system text the calling
// thread is left with. Servers that refuse, stay silent or never answer come from loopback
// sockets, while the portal serves the handle and thread tests and its empty request record proves
// that refused calls sent nothing. Each check of GetLastError follows directly on the call it
// belongs to, because a later call may replace the value. The handle test depends on its order:
// misuse of live handles first, then the session is closed and the handles made from it are tried
// again.
std::string ErrorText(DWORD code) {
  char16_t text[512];
  // Inserts are ignored because no arguments are passed to fill them. The result is the length
  // without the null, and 0 on failure, which makes the returned text empty.
  const DWORD length =
      FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512, nullptr);
  return zyvo::Utf16ToUtf8(std::u16string(text, length));
}

class Failures : public PortalTest {
 protected:
  InternetHandle session_ = OpenSession();
};

TEST_F(Failures, RefusedConnectionFailsWithItsReason) {
  LoopbackSocket closed;  // bound, not listening: connections are refused
  const std::u16string url = U16("http://127.0.0.1:" + std::to_string(closed.port()) + "/x");
  EXPECT_EQ(InternetOpenUrl(session_.get(), url.c_str(), nullptr, 0, kDownloadFlags, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  DWORD error = 0;
  const std::string text = zyvo::Utf16ToUtf8(LastResponseText(error));
  EXPECT_EQ(error, ERROR_INTERNET_CANNOT_CONNECT);
  // The response text must name the port that was tried, so the message says which connection
  // failed.
  EXPECT_NE(text.find(std::to_string(closed.port())), std::string::npos) << text;
  EXPECT_EQ(ErrorText(ERROR_INTERNET_CANNOT_CONNECT), "A connection with the server could not be established.\r\n");
}

TEST_F(Failures, SilentListenerFailsWithinTheReceiveTimeout) {
  LoopbackSocket silent;
  // Listening is enough for the system to complete a connection that nobody accepts. The connect
  // therefore succeeds, and the time runs out while waiting for a reply.
  ASSERT_TRUE(silent.Listen());
  DWORD oneSecond = 1000;
  ASSERT_TRUE(InternetSetOption(session_.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &oneSecond, sizeof oneSecond));
  const std::u16string url = U16("http://127.0.0.1:" + std::to_string(silent.port()) + "/x");
  EXPECT_EQ(InternetOpenUrl(session_.get(), url.c_str(), nullptr, 0, kDownloadFlags, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
}

TEST_F(Failures, UnansweredConnectFailsWithinTheConnectTimeout) {
  UnansweredPort unanswered;
  // Here the connect limit is the one shortened, to 500 ms. Running out of time while connecting
  // gives the same code as a late reply.
  DWORD halfSecond = 500;
  ASSERT_TRUE(InternetSetOption(session_.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &halfSecond, sizeof halfSecond));
  const std::u16string url = U16("http://127.0.0.1:" + std::to_string(unanswered.port()) + "/x");
  EXPECT_EQ(InternetOpenUrl(session_.get(), url.c_str(), nullptr, 0, kDownloadFlags, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
}

TEST_F(Failures, OpenRefusesOtherSchemesAndBadUrls) {
  struct Case {
    const char16_t* url;
    DWORD error;
  };
  // Text without a scheme counts as an unrecognized scheme, just like ftp and file. With a known
  // scheme the URL itself is judged: the fourth has no host, and port 70000 is above the highest
  // one, 65535.
  const Case cases[] = {
      {u"ftp://127.0.0.1/file", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"127.0.0.1/file", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"http://", ERROR_INTERNET_INVALID_URL},
      {u"http://127.0.0.1:70000/", ERROR_INTERNET_INVALID_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.url));
    EXPECT_EQ(InternetOpenUrl(session_.get(), c.url, nullptr, 0, kDownloadFlags, 0), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(InternetOpenUrl(session_.get(), HttpUrl("/").c_str(), nullptr, 0, 0x1, 0), nullptr)
      << "unknown flags are refused";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(portal_.Requests().empty());
}

TEST_F(Failures, HandlesOfTheWrongKindStateOrLife) {
  PutSiteFile("f.txt", "f");
  InternetHandle connection(InternetConnect(session_.get(), u"127.0.0.1", portal_.HttpPort(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0));
  ASSERT_TRUE(connection);
  // Kept as a raw handle because closing the session below also closes it; an owning handle would
  // then close it a second time.
  HINTERNET request = HttpOpenRequest(connection.get(), nullptr, u"/f.txt", nullptr, nullptr, nullptr, 0, 0);
  ASSERT_NE(request, nullptr);
  char buffer[4];
  DWORD got = 0;
  DWORD length = sizeof buffer;

  DWORD error = 0;
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &got)) << "nothing sent yet";
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  EXPECT_EQ(LastResponseText(error), u"reading the body while the request is unsent");
  EXPECT_EQ(error, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  EXPECT_FALSE(HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE, buffer, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  DWORD written = 0;
  EXPECT_FALSE(InternetWriteFile(request, "x", 1, &written)) << "no streamed send under way";
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  EXPECT_EQ(LastResponseText(error), u"writing the body while the request is unsent");

  // The connection is open but of the wrong kind, which gives a type error where the unsent
  // request gave a state error.
  EXPECT_FALSE(InternetReadFile(connection.get(), buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_EQ(InternetOpenUrl(connection.get(), HttpUrl("/f.txt").c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);

  // Closing the session closes what was made from it.
  ASSERT_TRUE(InternetCloseHandle(session_.release()));
  EXPECT_FALSE(HttpSendRequest(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The connection went with its session, so closing it now fails; release also keeps its owner
  // from trying once more.
  EXPECT_FALSE(InternetCloseHandle(connection.release()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(0x1234)));
  EXPECT_TRUE(portal_.Requests().empty());
}

TEST_F(Failures, LastErrorAndResponseInfoBelongToTheThread) {
  PutSiteFile("there.txt", "x");
  InternetHandle request(
      InternetOpenUrl(session_.get(), HttpUrl("/missing.txt").c_str(), nullptr, 0, kDownloadFlags, 0));
  ASSERT_TRUE(request);
  // Set after the open, so this thread now holds both a last error of 77 and the response text of
  // the 404.
  SetLastError(77);
  std::thread other([this] {
    // A new thread starts with no error and no text, whatever the thread that started it holds.
    EXPECT_EQ(GetLastError(), 0u);
    DWORD error = 1;
    EXPECT_EQ(LastResponseText(error), u"");
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(InternetCloseHandle(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  });
  other.join();
  // The other thread ended with ERROR_INVALID_HANDLE, and this value must not have changed.
  EXPECT_EQ(GetLastError(), 77u);
  DWORD error = 1;
  // A 404 is a reply and not a failure, so the text is its status line and the error is 0.
  EXPECT_EQ(LastResponseText(error), u"HTTP/1.1 404 Not Found");
  EXPECT_EQ(error, 0u);

  char16_t small[4];
  DWORD length = 4;
  EXPECT_FALSE(InternetGetLastResponseInfo(&error, small, &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The status line has 22 characters and the null makes 23. This call counts characters, while
  // HttpQueryInfo counts bytes.
  EXPECT_EQ(length, 23u);
}

TEST(ErrorTexts, KnownCodesHaveTextsAndOthersNone) {
  for (DWORD code : {ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_NAME_NOT_RESOLVED, ERROR_INTERNET_INVALID_CA,
                     ERROR_HTTP_REDIRECT_FAILED, static_cast<DWORD>(ERROR_INVALID_PARAMETER)}) {
    SCOPED_TRACE(code);
    const std::string text = ErrorText(code);
    EXPECT_TRUE(text.size() > 2 && text.ends_with(".\r\n")) << text;
  }
  char16_t text[8];
  // An unknown code and a buffer that is too small both return 0; only the last error tells them
  // apart.
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 4242424, 0, text, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_INTERNET_TIMEOUT, 0, text, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
