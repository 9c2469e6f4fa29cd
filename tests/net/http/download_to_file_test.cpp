// DownloadToFile and its helpers against the emulator: statuses, the tick
// rules (on the test clock), cancellation, cut bodies, the token step's
// boxes and the diagnostic switch.
#include <chrono>
#include <filesystem>

#include <httplib.h>

#include "MivoraFileHelper.h"
#include "build_paths.h"
#include "clock/test_clock.h"
#include "credentials/sign_in_key.h"
#include "foreign_server.h"
#include "http_fixture.h"
#include "net/download_to_file.h"
#include "net/open_url.h"
#include "registry/reg_key.h"
#include "small_file_system.h"
#include "ui/message_box.h"

namespace mivora::net::testing {
namespace {

using namespace std::chrono_literals;
using zyvo::Utf8ToUtf16;

// Runs single downloads from the emulator into a temporary profile and compares the result code,
// the file left on disk and the calls the sink recorded. The Download helper feeds the fixture's
// sink, which keeps its calls until Reset, so a test that downloads repeatedly and looks at the
// calls has to reset it in between. Tests about progress usually install a test clock that moves
// on at each reading, which makes a small body look slow without waiting. The later tests also set
// registry values and look at the message boxes that the scripted user recorded.
class DownloadToFileTest : public HttpFixture {
 protected:
  // An empty target stands for the fixture's default target.bin. With size 0 the caller states no
  // size, so the total comes from the server if it sends one. The converted address is kept in a
  // local so that it lives until the call returns.
  TransferResult Download(const std::string& url, LONG size = 0, LONG* elapsed = nullptr,
                          const std::string& target = "", const std::u16string& referer = u"") {
    std::u16string address = Utf8ToUtf16(url);
    return DownloadToFile(MakeWebContext(), &sink, u"test agent", address, referer, size,
                          Utf8ToUtf16(target.empty() ? Target() : target), elapsed, false);
  }
  RecordingSink sink;
};

TEST_F(DownloadToFileTest, QuickTransferWritesTheBodyWithoutCallbacks) {
  zyvo::clock::TestClock clock;
  // The body is 102,400 bytes, or 101 reads of up to 1023 bytes. At 1 ms a reading that is roughly
  // 0.1 s of test time, well below the 1.5 s at which callbacks start.
  clock.AdvanceOnEachReading(1ms);
  const std::string url = Serve("small.bin", 100 * 1024);
  LONG elapsed = -1;
  EXPECT_EQ(Download(url, 0, &elapsed), TransferDone);
  EXPECT_EQ(Contents(Target()), served["small.bin"]);
  EXPECT_TRUE(sink.calls.empty()) << "a transfer under 1.5 seconds makes no callback";
  EXPECT_GT(elapsed, 0);
  EXPECT_LT(elapsed, 1500);
  ASSERT_EQ(portal.Requests().size(), 1u);
  EXPECT_EQ(portal.Requests()[0].Header("User-Agent"), "test agent");
}

TEST_F(DownloadToFileTest, SlowTransferStartsAfterOneAndAHalfSecondsAndTicksAtMostFourTimesASecond) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);  // one reading per 1023-byte read: about 2 s for 100 reads
  // The size is a multiple of the read size: 150 full reads at 20 ms come to about 3 s, which
  // leaves room for several ticks after the start at 1.5 s.
  const std::string url = Serve("slow.bin", 150 * 1023);
  EXPECT_EQ(Download(url), TransferDone);
  EXPECT_EQ(Contents(Target()), served["slow.bin"]);
  ASSERT_FALSE(sink.calls.empty());
  // Order folds a run of equal calls into one letter, so this checks the sequence of phases and
  // not how many updates there were.
  EXPECT_EQ(sink.Order(), "SUF");
  EXPECT_EQ(sink.calls.front().a, 150 * 1023) << "Start gets the server's length";
  EXPECT_EQ(sink.calls.back().a, 1) << "Finish(true)";
  LONG previous = 0;
  for (const RecordingSink::Call& c : sink.calls) {
    if (c.what != 'U') continue;
    EXPECT_GT(c.a, previous);
    EXPECT_GE(c.b, 0) << "a known size gives an estimate";
    previous = c.a;
  }
  // Ticks need more than 0.25 s between them: at 20 ms a reading, every 13th read at most.
  const auto updates = std::count_if(sink.calls.begin(), sink.calls.end(), [](auto& c) { return c.what == 'U'; });
  // 12 readings are 240 ms, too few, and 13 are 260 ms, enough. Over 150 reads that allows 150 /
  // 13 = 11 updates in whole numbers.
  EXPECT_LE(updates, 150 / 13);
}

TEST_F(DownloadToFileTest, SizeComesFromTheCallerThenTheServerElseIsUnknown) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);
  const std::string url = Serve("sized.bin", 120 * 1023);
  struct Case {
    std::string query;
    LONG callerSize;
    LONG expectedTotal;
  };
  // The body is 122,760 bytes in all three cases. With no caller size the sink gets that length
  // from the server, a caller size of 5,000,000 wins over it without failing the transfer, and a
  // chunked answer carries no length, so the total is -1.
  for (const Case& c : {Case{"", 0, 120 * 1023}, Case{"", 5000000, 5000000}, Case{"?fault_chunked=1", 0, -1}}) {
    // Without the reset, calls.front() would still be the Start of the case before.
    sink.Reset();
    EXPECT_EQ(Download(url + c.query, c.callerSize), TransferDone);
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls.front().a, c.expectedTotal) << c.query << " " << c.callerSize;
    if (c.expectedTotal < 0) {
      for (const RecordingSink::Call& u : sink.calls) {
        if (u.what == 'U') {
          EXPECT_EQ(u.b, -1) << "without a size the estimate stays -1";
        }
      }
    }
  }
}

// Counts past 2 GiB: a 3 GiB file (sparse on the emulator's side, with marks
// past 2 GiB) arrives whole, while the sink gets the size as unknown and
// counts that never go negative nor past 2,147,483,647.
TEST_F(DownloadToFileTest, TransferPastTwoGibibytesCountsIn64Bits) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(1ms);
  // 3 GiB is 3,221,225,472 bytes, more than a signed 32-bit LONG can hold (2,147,483,647), so a
  // count kept in a LONG would wrap.
  constexpr std::uint64_t kSize = 3ull << 30;
  const std::filesystem::path file = portal.SiteFolder() / "huge.bin";
  // Each mark is exactly 8 characters, the length that the write and the read below use. The first
  // lies at offset 2,147,483,649, just past the 32-bit limit, and the second fills the last 8
  // bytes of the file. An offset cut to 32 bits would put them in the wrong place.
  const std::vector<std::pair<std::uint64_t, std::string>> marks = {
      {(2ull << 30) + 1, "past 2G!"}, {kSize - 8, "the end."}};
  {
    std::ofstream out(file, std::ios::binary);
    for (const auto& [offset, text] : marks) out.seekp(static_cast<std::streamoff>(offset)).write(text.data(), 8);
  }
  std::filesystem::resize_file(file, kSize);

  EXPECT_EQ(Download(portal.HttpUrl() + "/huge.bin"), TransferDone);
  ASSERT_EQ(std::filesystem::file_size(Target()), kSize);
  std::ifstream in(Target(), std::ios::binary);
  for (const auto& [offset, text] : marks) {
    std::string got(8, '\0');
    in.seekg(static_cast<std::streamoff>(offset)).read(got.data(), 8);
    EXPECT_EQ(got, text);
  }
  // Gives back the 3 GiB of the downloaded copy as soon as its contents have been checked.
  std::filesystem::remove(Target());

  ASSERT_EQ(sink.Order(), "SUF");
  EXPECT_EQ(sink.calls.front().a, -1) << "a size past 32 bits is unknown to the sink";
  LONG previous = 0;
  for (const RecordingSink::Call& c : sink.calls) {
    if (c.what != 'U') continue;
    // Equal counts are allowed here, unlike in the slow transfer test, because updates past 2 GiB
    // repeat the clamped value.
    ASSERT_GE(c.a, previous) << "the count never goes back (nor negative)";
    EXPECT_GE(c.c, 0);
    previous = c.a;
  }
  EXPECT_EQ(previous, 2147483647) << "the last counts, past 2 GiB, are clamped";
  EXPECT_EQ(sink.calls.back().a, 1) << "Finish(true)";
}

TEST_F(DownloadToFileTest, NotFoundLeavesAnExistingTargetAloneAndServerErrorsAreWritten) {
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // download starts.
  std::ofstream(Target()) << "keep me";
  EXPECT_EQ(Download(portal.HttpUrl() + "/missing.bin"), TransferNotFound);
  EXPECT_EQ(Contents(Target()), "keep me");
  // The same 404 with a target that does not exist yet: no empty file may be left behind.
  EXPECT_EQ(Download(portal.HttpUrl() + "/missing.bin", 0, nullptr, Target("none.bin")), TransferNotFound);
  EXPECT_FALSE(std::filesystem::exists(Target("none.bin")));

  const std::string url = Serve("any.bin", 10);
  // Status 500 is not treated as a failure: the body of the error answer replaces the old target
  // contents and the result is TransferDone. Callers cannot tell it from a good download by the
  // result code.
  EXPECT_EQ(Download(url + "?fault_status=500"), TransferDone);
  EXPECT_EQ(Contents(Target()), "forced status 500");
}

TEST_F(DownloadToFileTest, CancelAtTheFirstUpdateLeavesThePartialFile) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);
  const std::string url = Serve("cancel.bin", 300 * 1023);
  // The sink clears continueTransfer in its first Update. The body would take 300 reads, about 6 s
  // of test time, so the cancel falls well before the end.
  sink.cancelAtUpdate = 1;
  EXPECT_EQ(Download(url), TransferCancelled);
  EXPECT_EQ(sink.Order(), "SUF");
  EXPECT_EQ(sink.calls.back().a, 0) << "Finish(false)";
  const auto written = std::filesystem::file_size(Target());
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 300u * 1023);
  // The partial file must be an exact prefix of the body, not merely shorter.
  EXPECT_EQ(served["cancel.bin"].substr(0, written), Contents(Target()));
}

// While a body stalls the ticks go on, so the callback is started and its
// cancel acts: a byte a second comes, and the first Update cancels.
TEST_F(DownloadToFileTest, CancelActsWhileTheBodyStalls) {
  // No test clock here: the stall is real time. At one byte a second the 4000 bytes would take
  // over an hour, so the test ends quickly only if the cancel acts between bytes. The bound of 100
  // bytes below leaves slack for a slow machine.
  const std::string url = Serve("stall.bin", 4000);
  sink.cancelAtUpdate = 1;
  EXPECT_EQ(Download(url + "?fault_rate=1"), TransferCancelled);
  EXPECT_EQ(sink.Order(), "SUF");
  EXPECT_EQ(sink.calls.back().a, 0) << "Finish(false)";
  EXPECT_LT(std::filesystem::file_size(Target()), 100u);
}

TEST_F(DownloadToFileTest, BodyCutShortIsAFailureWithThePartKept) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);
  const std::string url = Serve("cut.bin", 200 * 1023);
  // The body is 204,600 bytes and the connection ends after 150,000. The shortfall must be
  // reported as a failure even though the file holds valid data up to the cut.
  EXPECT_EQ(Download(url + "?fault_cut=150000"), TransferFailed);
  EXPECT_EQ(Contents(Target()), served["cut.bin"].substr(0, 150000));
  EXPECT_EQ(sink.Order(), "SUF");
  EXPECT_EQ(sink.calls.back().a, 0) << "Finish(false)";
}

// A target on a file system that fills up: the transfer fails (and tells
// a started callback so), and the next one into the same folder, with room,
// is whole.
TEST_F(DownloadToFileTest, AFullFileSystemFailsTheTransferAndTheNextOneWithRoomIsWhole) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);
  const std::string url = Serve("full.bin", 300 * 1023);
  const std::string folder = profile.Path("tmp/small");
  // The file system is given 64k while the body is 306,900 bytes, so writing must fail part of the
  // way. Where such a file system cannot be set up, the test is skipped, not failed.
  zyvo::testing::SmallFileSystem small(folder, "64k");
  if (!small.ok()) GTEST_SKIP() << small.SkipReason();
  EXPECT_EQ(Download(url, 0, nullptr, folder + "/full.bin"), TransferFailed);
  EXPECT_EQ(sink.Order(), "SUF");
  EXPECT_EQ(sink.calls.back().a, 0) << "Finish(false)";
  EXPECT_EQ(served["full.bin"].substr(0, std::filesystem::file_size(folder + "/full.bin")), Contents(folder + "/full.bin"))
      << "what was written is the body's start";
  // After unmounting, the same path leads to the ordinary folder below, which has room. The sink
  // is reset so that the second transfer starts with an empty record.
  small.Unmount();
  sink.Reset();
  EXPECT_EQ(Download(url, 0, nullptr, folder + "/full.bin"), TransferDone);
  EXPECT_EQ(Contents(folder + "/full.bin"), served["full.bin"]);
}

TEST_F(DownloadToFileTest, FailuresToOpenAreFailuresWithNothingSent) {
  const std::string url = Serve("f.bin", 10);
  struct Case {
    std::string name, url, target;
    std::u16string referer;
  };
  // Each case spoils one input and leaves the others usable, so a failure can be tied to that
  // input. An empty target here means the default one.
  const Case cases[] = {
      {"refused connection", "http://127.0.0.1:1/f.bin", "", u""},
      {"URL over the length limit", url + "?" + std::string(2100, 'a'), "", u""},
      {"referer with a line break", url, "", u"http://a/\r\nX-Injected: 1"},
      {"referer over the header buffer", url, "", std::u16string(2095, u'r')},
      {"unwritable target", url, profile.Path("no/such/folder/t.bin"), u""},
  };
  for (const Case& c : cases) {
    portal.ClearRequests();
    EXPECT_EQ(Download(c.url, 0, nullptr, c.target, c.referer), TransferFailed) << c.name;
    // The prefix test picks the two referer cases. For those the request log must be empty, which
    // shows that the header was turned down before a request went out; the other cases check the
    // result alone.
    if (c.name.rfind("referer", 0) == 0) {
      EXPECT_TRUE(portal.Requests().empty()) << c.name;
    }
  }
}

TEST_F(DownloadToFileTest, HttpsIsVerifiedAgainstTheTrustedAuthorityOnly) {
  Serve("secure.bin", 5000);
  const std::string url = portal.HttpsUrl() + "/secure.bin";
  EXPECT_EQ(Download(url), TransferDone);
  EXPECT_EQ(Contents(Target()), served["secure.bin"]);
  // Points the certificate setting at an empty file, so the authority that signed the emulator's
  // certificate is no longer known. The same URL that worked above must now fail, which shows that
  // the first success rested on verification.
  profile.Set("SSL_CERT_FILE", profile.Path("tmp/nothing-trusted.pem"));
  std::ofstream(profile.Path("tmp/nothing-trusted.pem")) << "";
  EXPECT_EQ(Download(url, 0, nullptr, Target("untrusted.bin")), TransferFailed);
}

// A refused request on a portal host goes to the token service for a token
// (a stand-in that answers as each case says) and is retried with it. A host
// that the service list does not name gets no token, and nothing is forgotten.
TEST_F(DownloadToFileTest, RefusedRequestIsRetriedWithATokenOnPortalHostsOnly) {
  // Answers 200 with "secret" when the query has token=good and 403 otherwise, so a wrong token is
  // refused just like a missing one.
  portal.AddService("GET", "/private/.*", [](const httplib::Request& req, httplib::Response& res) {
    const bool good = req.has_param("token") && req.get_param_value("token") == "good";
    res.status = good ? 200 : 403;
    res.set_content(good ? "secret" : "refused", "text/plain");
  });
  const zyvo::testing::ForeignServer foreign;
  ASSERT_TRUE(foreign.ok());
  const std::string base = portal.HttpUrl() + "/private/item";
  const std::string calls = profile.Path("tmp/token-calls");
  profile.Set("TEST_TOKEN_CALLS_FILE", calls);
  zyvo::RegKey signIn = zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey);
  signIn.WriteString(u"HomeServerURIFile", Utf8ToUtf16(portal.ServiceListFile().string()));

  // Without a registered token service no token can be had at all.
  EXPECT_EQ(Download(base), TransferFailed);

  // A GUID in text form has 38 characters with its braces and hyphens, plus the terminating null.
  OLECHAR clsid[39];
  StringFromGUID2(CLSID_NuboSignOn, clsid, 39);
  zyvo::RegKey::Create(HKEY_CURRENT_USER, u"Software\\Classes\\CLSID\\" + std::u16string(clsid) + u"\\InprocServer32")
      .WriteString(u"", Utf8ToUtf16(TEST_TOKEN_SERVICE));
  struct Case {
    std::string answer, url;
    TransferResult result;
    int tokenRequests;
    std::u16string boxCaption;  // empty: no box
    std::string tokenQuery;     // the accepted request's query
    bool forgets;               // the remembered token and automatic sign-in
  };
  // One refusal and one retry is the normal path. "token:bad" leads to two token requests, because
  // the first token is refused too, and then to the Invalid Token box. "cancel" ends without a box
  // and keeps the remembered sign-in. The foreign host gets the access denied box with no token
  // request, although the service would have handed out a good token.
  const Case cases[] = {
      {"token:good", base, TransferDone, 1, u"", "token=good", false},
      {"token:good", base + "?f=json", TransferDone, 1, u"", "f=json&token=good", false},
      {"cancel", base, TransferCancelled, 1, u"", "", false},
      {"fail", base, TransferAccessDenied, 1, u"Authorization Failure", "", true},
      {"token:bad", base, TransferInvalidToken, 2, u"Invalid Token", "", true},
      {"token:good", foreign.Url("/private/item"), TransferAccessDenied, 0, u"Authorization Failure", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer + " " + c.url);
    profile.Set("TEST_TOKEN_ANSWER", c.answer);
    // Removing the log makes the count per case. If the service is not called, no file appears,
    // and the unopened stream below counts as zero lines.
    std::filesystem::remove(calls);
    // Both values are written anew for each case, since an earlier case may have cleared them;
    // otherwise "forgets" could pass on leftovers.
    signIn.WriteBinary(u"Cache", {1, 2, 3});
    signIn.WriteDword(u"AutoSign", 1);
    portal.ClearRequests();
    const std::size_t boxesBefore = user.record().messageBoxes.size();

    EXPECT_EQ(Download(c.url), c.result);
    std::ifstream callLog(calls);
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(callLog), {}, '\n'), c.tokenRequests);
    const auto boxes = user.record().messageBoxes;
    ASSERT_EQ(boxes.size(), boxesBefore + (c.boxCaption.empty() ? 0 : 1));
    if (!c.boxCaption.empty()) {
      EXPECT_EQ(boxes.back().caption, c.boxCaption);
      EXPECT_EQ(boxes.back().flags, 0x40030u);
      if (c.result == TransferAccessDenied) {
        // The box shows the address as the caller gave it, with no token added.
        EXPECT_EQ(boxes.back().text, u"Access has been denied by the web server.\r\n\r\nURL : " + Utf8ToUtf16(c.url));
      }
    }
    EXPECT_EQ(!signIn.ReadBinary(u"Cache"), c.forgets);
    EXPECT_EQ(signIn.ReadDword(u"AutoSign"), c.forgets ? 0u : 1u);
    if (c.result == TransferDone) {
      EXPECT_EQ(Contents(Target()), "secret");
      const auto requests = portal.Requests();
      // The first request is the refused one and the second is the retry. The token goes after an
      // existing query, so "f=json" becomes "f=json&token=good".
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(requests[1].query, c.tokenQuery);
      // Download passed an empty referer, so this value did not come from the caller.
      EXPECT_EQ(requests[1].Header("Referer"), "test-referer");
    }
  }
  EXPECT_EQ(foreign.Targets(), std::vector<std::string>{"/private/item"}) << "asked once, never with a token";
}

TEST_F(DownloadToFileTest, ErrorBoxOnlyWhenTheSwitchIsOne) {
  const std::string refused = "http://127.0.0.1:1/x";
  struct Case {
    std::optional<DWORD> setting;
    bool shown;
  };
  // The value 2 is there to show that the switch is compared with 1 and not just tested for being
  // nonzero. nullopt stands for a missing value, which is deleted below so that the state does not
  // depend on earlier cases.
  for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{2, false}, Case{1, true}}) {
    zyvo::RegKey key = zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online");
    if (c.setting) key.WriteDword(u"Show Error Messages", *c.setting);
    else key.DeleteValue(u"Show Error Messages");
    const std::size_t before = user.record().messageBoxes.size();
    EXPECT_EQ(Download(refused), TransferFailed);
    const auto boxes = user.record().messageBoxes;
    ASSERT_EQ(boxes.size(), before + (c.shown ? 1 : 0));
    if (c.shown) {
      EXPECT_EQ(boxes.back().caption, u"Internet Error");
      // rfind with position 0 is a prefix test; the system error number that follows is left open.
      EXPECT_EQ(boxes.back().text.rfind(u"Error while Calling InternetOpenUrl()\nOperating System Error : # ", 0), 0u);
      EXPECT_EQ(user.record().beeps.back(), zyvo::ui::MB_ICONHAND);
    }
  }
}

}  // namespace
}  // namespace mivora::net::testing
