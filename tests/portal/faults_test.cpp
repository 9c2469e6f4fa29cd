// Fault commands: asked for in a request's query, or set as server-side rules.
#include <future>
#include <thread>

#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using portal::ResponseFaults;

// Starts an emulator for each test, asks it for a fault and checks what a libcurl client then
// sees. The fixture puts one file of random bytes on the site, and FetchBothWays requests it first
// with the fault in the query, then with the same fault as a rule, so that both routes meet one
// set of expectations. Other tests call SetFaults themselves to show how rules are counted,
// matched by prefix and overridden by a query. The last two stop the emulator while a fault still
// holds an answer open, with the client on a second thread.
constexpr std::size_t kFileSize = 300000;

class Faults : public PortalTest {
 protected:
  void SetUp() override {
    // The base comes first because PutFile writes into the site folder of the emulator it starts.
    PortalTest::SetUp();
    content_ = RandomBytes(kFileSize);
    path_ = PutFile("files/data.bin", content_);
  }

  // The file fetched with the same faults asked for both ways: first in the
  // query, then as a server-side rule for its path.
  std::vector<Fetched> FetchBothWays(const std::string& query, const ResponseFaults& faults) {
    std::vector<Fetched> results;
    // No rule is set by this helper yet, so the first result shows what the query alone does.
    results.push_back(Fetch(Http(path_ + "?" + query)));
    // The rule is keyed by the path without a query, and the second request carries no fault
    // parameters, since those would take precedence over the rule.
    portal_.SetFaults(path_, faults);
    results.push_back(Fetch(Http(path_)));
    portal_.ClearFaults();
    return results;
  }

  std::string content_;
  std::string path_;
};

TEST_F(Faults, ForcedStatusReplacesTheAnswerWithAShortBody) {
  for (const int status : {403, 404, 500}) {
    for (const Fetched& got : FetchBothWays("fault_status=" + std::to_string(status), {.status = status})) {
      ASSERT_EQ(got.code, CURLE_OK) << status;
      EXPECT_EQ(got.status, status);
      // For 403 the body is "forced status 403", 17 bytes, so the length field has to read "17".
      EXPECT_EQ(got.body, "forced status " + std::to_string(status));
      EXPECT_EQ(got.Header("Content-Length"), std::to_string(got.body.size()));
    }
  }
}

TEST_F(Faults, ForcedStatusWithABodyOfTheRule) {
  // "/" is a prefix of each path, so this rule also covers the fixture's file.
  portal_.SetFaults("/", {.status = 500, .statusBody = "<error>the portal broke</error>"});
  const Fetched got = Fetch(Http(path_));
  EXPECT_EQ(got.status, 500);
  EXPECT_EQ(got.body, "<error>the portal broke</error>");
}

TEST_F(Faults, ChunkedBodyHasNoLengthAndTheSameBytes) {
  for (const Fetched& got : FetchBothWays("fault_chunked=1", {.chunked = true})) {
    ASSERT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_EQ(got.status, 200);
    EXPECT_FALSE(got.HasHeader("Content-Length"));
    EXPECT_EQ(got.Header("Transfer-Encoding"), "chunked");
    // Compared inside EXPECT_TRUE so that a failure prints a size rather than 300000 random bytes.
    // libcurl has already removed the chunk framing here.
    EXPECT_TRUE(got.body == content_) << got.body.size() << " bytes";
  }
}

TEST_F(Faults, CutBodyEndsAfterItsBytesWithTheConnectionClosed) {
  // The cuts sit at the edges: before the first byte, after one byte, just past 64 KiB (65541) and
  // one byte short of the end. The chunked cases repeat the empty cut and add one in mid-body.
  struct Case {
    std::uint64_t cut;
    bool chunked;
  } cases[] = {{0, false}, {1, false}, {65536 + 5, false}, {kFileSize - 1, false}, {0, true}, {100000, true}};
  for (const Case& c : cases) {
    const std::string query = "fault_cut=" + std::to_string(c.cut) + (c.chunked ? "&fault_chunked=1" : "");
    for (const Fetched& got : FetchBothWays(query, {.chunked = c.chunked, .cutAfter = c.cut})) {
      // The client can tell that the body is short in both framings: bytes are missing from the
      // announced length, or the closing chunk never comes. With neither, a closed connection
      // would pass for a normal end.
      EXPECT_EQ(got.code, CURLE_PARTIAL_FILE) << query << ": " << curl_easy_strerror(got.code);
      EXPECT_EQ(got.status, 200) << query;
      EXPECT_EQ(got.HasHeader("Content-Length"), !c.chunked) << query;
      EXPECT_TRUE(got.body == content_.substr(0, c.cut)) << query << ": got " << got.body.size() << " bytes";
    }
  }
}

TEST_F(Faults, CutPastTheEndLeavesTheBodyWhole) {
  // A cut at 300001 is never reached by a body of 300000 bytes.
  for (const Fetched& got : FetchBothWays("fault_cut=" + std::to_string(kFileSize + 1), {.cutAfter = kFileSize + 1})) {
    EXPECT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_TRUE(got.body == content_);
  }
}

TEST_F(Faults, FaultsCombineOnAForcedStatusBody) {
  // The status picks the body first and the cut then applies to it: 7 bytes of "forced status 500"
  // leave "forced " with its space.
  const Fetched got = Fetch(Http(path_ + "?fault_status=500&fault_chunked=1&fault_cut=7"));
  EXPECT_EQ(got.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(got.status, 500);
  EXPECT_FALSE(got.HasHeader("Content-Length"));
  EXPECT_EQ(got.body, "forced ");
}

// The throttle's promise is a lower bound: the server cannot send the body
// faster than its rate, however fast the machine is. (The first piece of a
// tenth of a second's worth goes out at once.)
TEST_F(Faults, ThrottledBodyTakesAtLeastItsSizeOverTheRate) {
  const std::string small = RandomBytes(30000, 11);
  // Replacing path_ makes FetchBothWays request this file instead of the large one, which would
  // take about 15 seconds at this rate.
  path_ = PutFile("files/small.bin", small);
  const std::uint64_t rate = 20000;
  // The first piece is 20000 / 10 = 2000 bytes, so 28000 remain at 20000 a second: at least 1.4
  // seconds.
  const double atLeast = double(small.size() - rate / 10) / double(rate);
  for (const Fetched& got : FetchBothWays("fault_rate=" + std::to_string(rate), {.bytesPerSecond = rate})) {
    ASSERT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_TRUE(got.body == small);
    EXPECT_EQ(got.Header("Content-Length"), std::to_string(small.size()));
    EXPECT_GE(got.totalSeconds, atLeast);
  }
}

TEST_F(Faults, SlowFirstByteComesNoEarlierThanTheDelay) {
  for (const Fetched& got : FetchBothWays("fault_delay_ms=400", {.firstByteDelay = std::chrono::milliseconds(400)})) {
    ASSERT_EQ(got.code, CURLE_OK);
    // There is no upper bound, because a busy machine may add to the delay.
    EXPECT_GE(got.secondsToFirstByte, 0.4);
    EXPECT_TRUE(got.body == content_);
  }
}

TEST_F(Faults, CountedRuleAppliesToTheNextRequestsOnly) {
  // The count of 2 is shared by all paths under the prefix: the file uses one, "/elsewhere" the
  // other, and the third request gets its normal answer.
  portal_.SetFaults("/", {.status = 503}, 2);
  EXPECT_EQ(Fetch(Http(path_)).status, 503);
  EXPECT_EQ(Fetch(Http("/elsewhere")).status, 503);
  EXPECT_EQ(Fetch(Http(path_)).status, 200);

  // Here the last argument lets two requests pass before the count of 1 starts. They get their
  // normal answers, 200 and 404, the third is forced to 503 and the fourth finds the rule used up.
  portal_.SetFaults("/", {.status = 503}, 1, 2);
  EXPECT_EQ(Fetch(Http(path_)).status, 200) << "the first two are skipped";
  EXPECT_EQ(Fetch(Http("/elsewhere")).status, 404);
  EXPECT_EQ(Fetch(Http(path_)).status, 503);
  EXPECT_EQ(Fetch(Http(path_)).status, 200);
}

TEST_F(Faults, LongestPrefixWinsAndARuleCanBeReplacedOrCleared) {
  portal_.SetFaults("/", {.status = 500});
  portal_.SetFaults("/files/", {.status = 403});
  EXPECT_EQ(Fetch(Http(path_)).status, 403);
  EXPECT_EQ(Fetch(Http("/other")).status, 500);
  // Setting a prefix again replaces its rule, so 403 gives way to 404.
  portal_.SetFaults("/files/", {.status = 404});
  EXPECT_EQ(Fetch(Http(path_)).status, 404);
  EXPECT_EQ(FetchSecure(path_).status, 404) << "rules hold on both listeners";
  portal_.ClearFaults();
  EXPECT_EQ(Fetch(Http(path_)).status, 200);
}

TEST_F(Faults, QueryFaultsOverrideTheRules) {
  portal_.SetFaults("/", {.status = 500});
  const Fetched got = Fetch(Http(path_ + "?fault_chunked=1"));
  // The rule is dropped whole for this request, not merged: the query names no status, so the
  // forced 500 does not apply.
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.Header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(Fetch(Http(path_ + "?other=1")).status, 500) << "a query without fault_ parameters keeps the rule";
}

TEST_F(Faults, BadFaultParameterIsRefusedByName) {
  for (const std::string query :
       {"fault_status=99", "fault_status=abc", "fault_rate=0", "fault_chunked=2", "fault_cut=-1", "fault_cut=",
        "fault_delay_ms=1s", "fault_slow=1"}) {
    const Fetched got = Fetch(Http(path_ + "?" + query));
    EXPECT_EQ(got.status, 400) << query;
    // The text before "=" is the parameter's name, such as "fault_status" from "fault_status=99",
    // and the refusal has to mention it.
    EXPECT_NE(got.body.find(query.substr(0, query.find('='))), std::string::npos) << query << ": " << got.body;
  }
}

TEST_F(Faults, StopCutsOffAThrottledBody) {
  std::promise<void> firstBytes;
  Fetched got;
  std::thread client([&] {
    bool told = false;
    got = Fetch(Http(path_ + "?fault_rate=1000"), {.onBody = [&](std::size_t) {
                                                      // A promise can be set once and a second set_value
                                                      // throws, while onBody runs for each piece of body;
                                                      // told guards against that.
                                                      if (!told) firstBytes.set_value();
                                                      told = true;
                                                    }});
  });
  // The outcome is kept and asserted after the join: an ASSERT that returned here would destroy a
  // running thread, which ends the whole program.
  const bool arrived = firstBytes.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // At 1000 bytes a second the file needs about five minutes, so the stop lands in mid-body. It
  // has to come before the join, which would otherwise wait for the full transfer.
  portal_.Stop();
  client.join();
  ASSERT_TRUE(arrived);
  EXPECT_NE(got.code, CURLE_OK);
  EXPECT_LT(got.body.size(), kFileSize);
}

TEST_F(Faults, StopEndsAFirstByteDelay) {
  Fetched got;
  std::thread client([&] { got = Fetch(Http(path_ + "?fault_delay_ms=86400000")); });
  // The delay is a whole day, so no byte can signal that the request arrived. The record is polled
  // instead, for about 30 seconds at most (3000 times 10 ms).
  for (int i = 0; i < 3000 && portal_.Requests().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool received = portal_.Requests().size() == 1;
  portal_.Stop();
  client.join();
  ASSERT_TRUE(received);
  // Either ending is accepted: a broken connection or a 503 answer.
  EXPECT_TRUE(got.code != CURLE_OK || got.status == 503) << got.status;
}

}  // namespace
}  // namespace zyvo::testing
