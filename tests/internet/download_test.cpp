// Pulling reply bodies from the portal emulator: whole files with reads of
// any size, statuses and lengths, bodies without a length, and bodies that
// break off.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "internet_test_support.h"

namespace {

using namespace zyvo::testing;

// Opens portal URLs through one session and compares what the reads deliver with the file that was
// put there. Most tests follow one path: write a site file, open its URL, query the status or
// length, then read until 0 bytes or an error. Fault parameters in the URL make the portal slow,
// silent, chunked or broken off, so the same reading code meets each kind of reply. The cancel
// test changes state shared by the whole process and has to clear it again.
class Download : public PortalTest {
 protected:
  // A header length of -1 tells the call to measure the null-terminated text itself. A failed open
  // gives an empty handle, and its reason stays in GetLastError.
  InternetHandle Open(const std::u16string& url, const char16_t* headers = nullptr) {
    return InternetHandle(InternetOpenUrl(session_.get(), url.c_str(), headers, headers ? DWORD(-1) : 0,
                                          kDownloadFlags, 0));
  }
  InternetHandle session_ = OpenSession(u"Mivora Test Agent");
};

TEST_F(Download, FileArrivesIdenticalWhateverTheReadSize) {
  struct Case {
    DWORD piece;
    std::size_t size;
    const char* faults;  // query of emulator faults: a throttled body makes reads wait for the network
  };
  // The size 3 MiB + 5 is 3145733 bytes, which none of its piece sizes divides: pieces of 7, 1023
  // and 65536 leave 3, 8 and 5 bytes over. At 2000000 bytes a second the 600000 byte body takes
  // about 0.3 seconds, so reads catch up with the network. The last case is an empty file, where
  // the first read must already report the end.
  const Case cases[] = {
      {1, 300 * 1024, ""},
      {7, 3 * 1024 * 1024 + 5, ""},
      {1023, 3 * 1024 * 1024 + 5, ""},
      {64 * 1024, 3 * 1024 * 1024 + 5, ""},
      {1023, 600 * 1000, "?fault_rate=2000000"},
      {64 * 1024, 600 * 1000, "?fault_rate=2000000"},
      {256 * 1024, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "piece " << c.piece << ", size " << c.size << c.faults);
    // The size is also the seed, so a failing case gets the same bytes on each run.
    const std::string content = RandomBytes(c.size, static_cast<unsigned>(c.size));
    PutSiteFile("files/content.bin", content);
    InternetHandle request = Open(HttpUrl(std::string("/files/content.bin") + c.faults));
    ASSERT_TRUE(request) << GetLastError();
    EXPECT_EQ(StatusOf(request.get()), 200);
    EXPECT_EQ(QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH), static_cast<long long>(c.size));
    const BodyRead read = ReadBody(request.get(), c.piece);
    EXPECT_TRUE(read.ended) << read.error;
    EXPECT_EQ(read.body.size(), content.size());
    // Compared inside EXPECT_TRUE, which keeps megabytes of binary data out of a failure message.
    EXPECT_TRUE(read.body == content);
    // Starts at 1 so that the call has to write the 0 checked below.
    DWORD got = 1;
    char byte;
    EXPECT_TRUE(InternetReadFile(request.get(), &byte, 1, &got)) << "a read after the end still ends";
    EXPECT_EQ(got, 0u);
  }
}

TEST_F(Download, SendsTheAgentTheOpenHeadersAndNoCachePragma) {
  PutSiteFile("a.txt", "hello");
  InternetHandle request = Open(HttpUrl("/a.txt"), u"Referer: http://example.test/from\r\nX-Extra: two words\r\n");
  ASSERT_TRUE(request) << GetLastError();
  ASSERT_EQ(portal_.Requests().size(), 1u);
  const auto recorded = portal_.Requests().front();
  EXPECT_EQ(recorded.method, "GET");
  EXPECT_EQ(recorded.path, "/a.txt");
  EXPECT_EQ(recorded.Header("User-Agent"), "Mivora Test Agent");
  EXPECT_EQ(recorded.Header("Referer"), "http://example.test/from");
  EXPECT_EQ(recorded.Header("X-Extra"), "two words");
  // This header is not in the block passed to Open; INTERNET_FLAG_PRAGMA_NOCACHE in kDownloadFlags
  // asks for it.
  EXPECT_EQ(recorded.Header("Pragma"), "no-cache");
}

TEST_F(Download, StatusesAreRepliesWithTheirBodies) {
  // The number in the path becomes both status and body: /status/404 answers 404 with the 11 bytes
  // "body of 404", so the length expected below is 11.
  portal_.AddService("GET", "/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_content("body of " + std::string(req.matches[1]), "text/plain");
  });
  struct Case {
    long long status;
    std::string body;
  };
  const Case cases[] = {
      {200, "body of 200"}, {401, "body of 401"}, {403, "body of 403"},
      {404, "body of 404"}, {500, "body of 500"}, {503, "body of 503"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    InternetHandle request = Open(HttpUrl("/status/" + std::to_string(c.status)));
    ASSERT_TRUE(request) << GetLastError();
    EXPECT_EQ(StatusOf(request.get()), c.status);
    EXPECT_EQ(QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH), static_cast<long long>(c.body.size()));
    const BodyRead read = ReadBody(request.get());
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.body, c.body);
  }
  // The portal's own 404 behaves the same way: the open succeeds, and only the status tells that
  // the file is not there.
  InternetHandle missing = Open(HttpUrl("/not/there.bin"));
  ASSERT_TRUE(missing) << GetLastError();
  EXPECT_EQ(StatusOf(missing.get()), 404);
}

TEST_F(Download, QueriesAsTextAndTheirBufferSizes) {
  PutSiteFile("twelve.bin", "0123456789ab");
  InternetHandle request = Open(HttpUrl("/twelve.bin"));
  ASSERT_TRUE(request) << GetLastError();

  char16_t text[8];
  DWORD length = sizeof(char16_t) * 3;  // "200" needs four characters with its null
  EXPECT_FALSE(HttpQueryInfo(request.get(), HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Lengths count bytes here. The refused call reports the 8 bytes needed with the null, and that
  // value goes straight into the next call. On success the length is 6, without the null.
  EXPECT_EQ(length, sizeof(char16_t) * 4);
  ASSERT_TRUE(HttpQueryInfo(request.get(), HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
  EXPECT_EQ(std::u16string(text), u"200");
  EXPECT_EQ(length, sizeof(char16_t) * 3);

  // The length is both input and output, and the last call left 6 in it, so it is set back to the
  // full 16 bytes.
  length = sizeof text;
  ASSERT_TRUE(HttpQueryInfo(request.get(), HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr));
  EXPECT_EQ(std::u16string(text), u"12");

  DWORD number = 0;
  // A number needs the 4 bytes of a DWORD, so 2 must be refused and the needed size reported.
  length = 2;
  EXPECT_FALSE(HttpQueryInfo(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &number, &length,
                             nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, sizeof(DWORD));
}

TEST_F(Download, ChunkedBodyHasNoLengthAndArrivesWhole) {
  const std::string content = RandomBytes(1024 * 1024 + 17);
  PutSiteFile("chunked.bin", content);
  for (DWORD piece : {1023u, 100000u}) {
    SCOPED_TRACE(piece);
    InternetHandle request = Open(HttpUrl("/chunked.bin?fault_chunked=1"));
    ASSERT_TRUE(request) << GetLastError();
    DWORD error = 0;
    // QueryNumber returns -1 for a failed query. No DWORD value widens to that, so an absent
    // length cannot be mistaken for a length of 0.
    EXPECT_EQ(QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH, &error), -1);
    EXPECT_EQ(error, ERROR_HTTP_HEADER_NOT_FOUND);
    const BodyRead read = ReadBody(request.get(), piece);
    EXPECT_TRUE(read.ended) << read.error;
    EXPECT_TRUE(read.body == content);
  }
}

TEST_F(Download, BodyThatBreaksOffFailsTheReadInsteadOfEnding) {
  const std::string content = RandomBytes(1024 * 1024);
  PutSiteFile("cut.bin", content);
  // The cuts cover a body with a declared length, a chunked one without, and a break before the
  // first body byte. In the last case the open must still succeed, and the failure shows only when
  // reading.
  for (const char* faults : {"?fault_cut=100000", "?fault_cut=100000&fault_chunked=1", "?fault_cut=0"}) {
    SCOPED_TRACE(faults);
    InternetHandle request = Open(HttpUrl(std::string("/cut.bin") + faults));
    ASSERT_TRUE(request) << GetLastError();
    const BodyRead read = ReadBody(request.get(), 4096);
    EXPECT_FALSE(read.ended);
    // Two codes pass because a broken connection can show up either as an early close or as a
    // reset.
    EXPECT_TRUE(read.error == ERROR_INTERNET_CONNECTION_ABORTED || read.error == ERROR_INTERNET_CONNECTION_RESET)
        << read.error;
    EXPECT_LE(read.body.size(), 100000u);
    // Bytes that came before the break may be delivered, but they must be an unchanged beginning
    // of the file.
    EXPECT_TRUE(content.starts_with(read.body));
    DWORD got = 0;
    char buffer[16];
    EXPECT_FALSE(InternetReadFile(request.get(), buffer, sizeof buffer, &got)) << "later reads fail too";
  }
}

TEST_F(Download, SilentServerFailsWithinTheReceiveTimeout) {
  PutSiteFile("late.bin", "late");
  DWORD oneSecond = 1000;
  // The timeout is set on the session before the open, which takes it over. The portal stays
  // silent for 5000 ms and the limit is 1000 ms, so the open itself fails while it waits for the
  // reply.
  ASSERT_TRUE(InternetSetOption(session_.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &oneSecond, sizeof oneSecond));
  InternetHandle request = Open(HttpUrl("/late.bin?fault_delay_ms=5000"));
  EXPECT_FALSE(request);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
}

// A loop that must stay responsive while a body trickles asks what is
// available first: the question waits a quarter second at most, then says
// "pending"; what came is read at once, and the end is 0 available.
TEST_F(Download, AvailabilityWaitsAQuarterSecondAtMost) {
  PutSiteFile("trickle.bin", "abc");
  InternetHandle request = Open(HttpUrl("/trickle.bin?fault_rate=1"));  // a byte a second
  ASSERT_TRUE(request) << GetLastError();
  std::string body;
  int pending = 0;
  for (;;) {
    DWORD available = 0;
    if (!InternetQueryDataAvailable(request.get(), &available, 0, 0)) {
      ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
      ++pending;
      continue;
    }
    if (available == 0) break;
    char buffer[16];
    DWORD got = 0;
    // Asks for no more than was reported available, so the read has no reason to wait and must
    // return exactly that count.
    ASSERT_TRUE(InternetReadFile(request.get(), buffer, std::min<DWORD>(available, sizeof buffer), &got));
    EXPECT_EQ(got, std::min<DWORD>(available, sizeof buffer));
    body.append(buffer, got);
  }
  EXPECT_EQ(body, "abc");
  // Three bytes at one a second leave two gaps of a second each. Questions that wait a quarter
  // second give about 8 pending answers in that time, and asking for 4 leaves room for a slow
  // machine.
  EXPECT_GE(pending, 4) << "two seconds of silence, asked about at least every quarter second";
  DWORD available = 0;
  // A null result pointer and a nonzero flags argument are both refused.
  EXPECT_FALSE(InternetQueryDataAvailable(request.get(), nullptr, 0, 0));
  EXPECT_FALSE(InternetQueryDataAvailable(request.get(), &available, 1, 0));
}

// InternetCancelWaits ends the waits of the process within a quarter second
// (a waiting open, a waiting read) and makes later waits fail at once, until
// it is cleared.
TEST_F(Download, CancelledWaitsEndAtOnce) {
  using namespace std::chrono_literals;
  PutSiteFile("never.bin", "never");
  PutSiteFile("trickle.bin", std::string(4000, 't'));
  // Opened before any cancel. At 10 bytes a second the 4000 bytes need about 400 seconds, so the
  // reads cannot reach the end on their own within this test.
  InternetHandle trickle = Open(HttpUrl("/trickle.bin?fault_rate=10"));
  ASSERT_TRUE(trickle) << GetLastError();
  struct Case {
    const char* name;
    std::function<bool()> wait;  // false: the call failed
  };
  const Case cases[] = {
      {"open", [&] { return static_cast<bool>(Open(HttpUrl("/never.bin?fault_delay_ms=20000"))); }},
      // A read cut short gives what had arrived; the one after it fails.
      {"reads",
       [&] {
         char buffer[1023];
         DWORD got = 0;
         while (InternetReadFile(trickle.get(), buffer, sizeof buffer, &got))
           if (got == 0) return true;
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cancel has to come from a second thread, since this one is blocked in the wait. The 300
    // ms give the wait time to begin.
    std::thread canceller([] {
      std::this_thread::sleep_for(300ms);
      InternetCancelWaits(TRUE);
    });
    const auto started = std::chrono::steady_clock::now();
    const bool done = c.wait();
    const auto waited = std::chrono::steady_clock::now() - started;
    canceller.join();
    EXPECT_FALSE(done);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
    EXPECT_LT(waited, 10s) << "ended by the cancel, not by the server";
    EXPECT_FALSE(c.wait()) << "a later wait fails at once";
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
    // Cleared inside the loop because the cancel holds for the whole process. Otherwise the next
    // case would fail at once and never show that a running wait is ended.
    InternetCancelWaits(FALSE);
  }
  EXPECT_TRUE(Open(HttpUrl("/never.bin"))) << "cleared: waits are waits again";
}

TEST_F(Download, HeadRequestHasHeadersAndNoBody) {
  PutSiteFile("head.bin", RandomBytes(5000));
  InternetHandle connection(InternetConnect(session_.get(), u"127.0.0.1", portal_.HttpPort(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0));
  ASSERT_TRUE(connection) << GetLastError();
  // The verb can be chosen only on this longer path of connect, open request and send;
  // InternetOpenUrl takes none.
  InternetHandle request(HttpOpenRequest(connection.get(), u"HEAD", u"/head.bin", nullptr, nullptr, nullptr,
                                         kDownloadFlags, 0));
  ASSERT_TRUE(request) << GetLastError();
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 200);
  // The length names the 5000 bytes a GET would bring. The read below must end at once and not
  // wait for them.
  EXPECT_EQ(QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH), 5000);
  const BodyRead read = ReadBody(request.get());
  EXPECT_TRUE(read.ended);
  EXPECT_EQ(read.body, "");
  EXPECT_EQ(portal_.Requests().back().method, "HEAD");
}

}  // namespace
