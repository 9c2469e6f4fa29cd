// SpeedTest against the emulator: its default resource, the minimum size,
// missing resources, and no temporary file left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "broken_replies.h"
#include "conntest/connection_test.h"
#include "credentials/sign_in_key.h"
#include "http_fixture.h"
#include "registry/reg_key.h"

namespace mivora::conntest {
namespace {

using net::testing::HttpFixture;

class SpeedTestTest : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(portal.ServiceListFile().string()));
    ASSERT_EQ(CConnectionTest::CreateInstance(nullptr, IID_IConnectionTest,
                                              test.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }

  struct Outcome {
    HRESULT hr = E_UNEXPECTED;
    // Values that no measurement gives, to see what was left alone.
    LONG bytes = -7, time = -7, rate = -7;
  };
  Outcome Measure(const std::string& resource) {
    Outcome o;
    o.hr = test->SpeedTest(zyvo::Bstr(resource).Get(), &o.bytes, &o.time, &o.rate);
    return o;
  }

  // Files the speed test left in the temporary folder.
  int TemporaryFilesLeft() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(profile.Path("tmp")))
      count += entry.path().filename().string().rfind("dst", 0) == 0;
    return count;
  }

  zyvo::ComPtr<IConnectionTest> test;
};

TEST_F(SpeedTestTest, TheDefaultResourceIsMeasured) {
  const Outcome o = Measure("");
  ASSERT_EQ(o.hr, S_OK);
  EXPECT_EQ(o.bytes, 1 << 20) << "the emulator's speed test resource";
  EXPECT_GE(o.time, 0);
  EXPECT_EQ(o.rate, o.time > 0 ? o.bytes / o.time : o.bytes) << "bytes per millisecond";
  ASSERT_FALSE(portal.Requests().empty());
  EXPECT_EQ(portal.Requests().back().path, "/speedtest/speedtest.bin");
  EXPECT_EQ(portal.Requests().back().Header("User-Agent"), "Mivora Speed Test");
  EXPECT_EQ(TemporaryFilesLeft(), 0);
}

TEST_F(SpeedTestTest, AThrottledMillionBytes) {
  const std::string url = Serve("million.bin", 1000000) + "?fault_rate=500000";
  const Outcome o = Measure(url);
  ASSERT_EQ(o.hr, S_OK);
  EXPECT_EQ(o.bytes, 1000000);
  EXPECT_GT(o.time, 0) << "two seconds at the emulator's rate";
  EXPECT_EQ(o.rate, o.bytes / o.time);
}

TEST_F(SpeedTestTest, SizesAroundTheMinimum) {
  struct Case {
    std::size_t size;
    HRESULT expected;
  };
  for (const Case& c : {Case{9999, E_FAIL}, Case{10000, S_OK}}) {
    SCOPED_TRACE(c.size);
    const Outcome o = Measure(Serve("sized-" + std::to_string(c.size) + ".bin", c.size));
    EXPECT_EQ(o.hr, c.expected);
    if (c.expected == S_OK) {
      EXPECT_EQ(o.bytes, 10000);
    } else {
      EXPECT_EQ(o.time, 0);
      EXPECT_EQ(o.bytes, -7) << "no measurement, no byte count";
      EXPECT_EQ(o.rate, -7);
    }
    EXPECT_EQ(TemporaryFilesLeft(), 0);
  }
}

TEST_F(SpeedTestTest, MissingAndRefusedResourcesFail) {
  for (const std::string& url :
       {portal.HttpUrl() + "/no/such.bin", Serve("gone.bin", 50000) + "?fault_status=500", std::string("http://127.0.0.1:1/x")}) {
    SCOPED_TRACE(url);
    const Outcome o = Measure(url);
    EXPECT_EQ(o.hr, E_FAIL);
    EXPECT_EQ(o.time, 0);
    EXPECT_EQ(TemporaryFilesLeft(), 0) << "the temporary file is deleted";
  }
}

// A reply that breaks on the wire is no measurement: the call fails, the
// temporary file goes, and the next measurement works.
TEST_F(SpeedTestTest, BrokenRepliesFailAndTheNextMeasurementWorks) {
  const std::string url = Serve("broken.bin", 50000);
  for (const zyvo::testing::BrokenReply& broken : zyvo::testing::BrokenReplies(50000)) {
    SCOPED_TRACE(broken.name);
    const Outcome o = Measure(url + "?" + broken.Query());
    EXPECT_EQ(o.hr, E_FAIL);
    EXPECT_EQ(o.time, 0);
    EXPECT_EQ(o.bytes, -7) << "no measurement, no byte count";
    EXPECT_EQ(TemporaryFilesLeft(), 0);
  }
  const Outcome good = Measure(url);
  EXPECT_EQ(good.hr, S_OK);
  EXPECT_EQ(good.bytes, 50000);
}

// Without a temporary file there is nothing to measure into: a failure, not
// the success with no figures that the download step would otherwise report.
TEST_F(SpeedTestTest, NoTemporaryFileIsAFailure) {
  const std::string url = Serve("fine.bin", 50000);
  profile.Set("TMPDIR", profile.Path("tmp/fine.bin-is-no-folder"));
  std::ofstream(profile.Path("tmp/fine.bin-is-no-folder")) << "a file";
  const Outcome o = Measure(url);
  EXPECT_EQ(o.hr, E_FAIL);
  EXPECT_EQ(o.time, 0);
  EXPECT_EQ(o.bytes, -7);
  EXPECT_TRUE(portal.Requests().empty()) << "nothing is downloaded";
}

}  // namespace
}  // namespace mivora::conntest
