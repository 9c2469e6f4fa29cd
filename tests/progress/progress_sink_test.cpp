// The progress sink with a host's client callback: what the client hears, how
// its answers become the continue flag, and the sink without any Start.
#include "progress/progress_sink.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "runtime/utf.h"
#include "ui/dialog_window.h"
#include "zyvo/unknown.h"

namespace mivora::progress {
namespace {

// Drives a progress sink and compares what its client hears, which flags the sink keeps and
// whether a window opens. ClientCallbackTest gives the sink a recording client before each test
// body runs. The sink's calls then add lines to the client's list, and the client's queued answers
// travel back into the continue flag. The typed tests run once for the download interface and once
// for the upload interface, while the plain tests use a sink that has neither a client nor a
// Start.
class TestSink final : public CWinInetCallback {
 public:
  TestSink() : CWinInetCallback(TransferAnimation::Download, FlagLocksOf<TestSink>()) {}
};

// A null text becomes an empty string, because building a u16string from a null pointer is
// undefined.
std::string Text(BSTR text) { return text ? zyvo::Utf16ToUtf8(std::u16string(text)) : ""; }

// A host's callback of either interface: writes down each call and answers
// Update with the queued answers (VARIANT_TRUE when none are left). Counts
// references without ever deleting itself.
template <class Interface>
class RecordingClient final : public zyvo::InterfaceTable<RecordingClient<Interface>, Interface> {
 public:
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }

  HRESULT Start(BSTR url, BSTR target, LONG bytes) override {
    calls.push_back("Start " + Text(url) + " " + Text(target) + " " + std::to_string(bytes));
    return S_OK;
  }
  HRESULT Finish(VARIANT_BOOL success) override {
    calls.push_back("Finish " + std::to_string(success));
    return S_OK;
  }
  HRESULT Update(LONG done, LONG secondsToGo, LONG bytesPerSecond, VARIANT_BOOL* answer) override {
    // The answer is written down before it is replaced, so the recorded "in" value is the one the
    // sink passed.
    calls.push_back("Update " + std::to_string(done) + " " + std::to_string(secondsToGo) + " " +
                    std::to_string(bytesPerSecond) + " in " + std::to_string(*answer));
    // With no answer queued, the sink's own value is left untouched, so the default answer is
    // whatever came in.
    if (!answers.empty()) {
      *answer = answers.front();
      answers.pop_front();
    }
    return S_OK;
  }

  std::vector<std::string> calls;
  std::deque<VARIANT_BOOL> answers;
  ULONG references = 0;
};

template <class Interface>
class ClientCallbackTest : public ::testing::Test {
 protected:
  // The body runs after both members are built, so the pointer given to the sink refers to a
  // finished client.
  ClientCallbackTest() { sink.SetClientCallback(&client); }

  // Declared before the sink and therefore destroyed after it, so the sink's pointer to the client
  // stays valid for the sink's whole life.
  RecordingClient<Interface> client;
  TestSink sink;
};

using ClientInterfaces = ::testing::Types<IDownloadCallback, IUploadCallback>;
TYPED_TEST_SUITE(ClientCallbackTest, ClientInterfaces);

TYPED_TEST(ClientCallbackTest, HearsEveryReportAsTheTransferMakesIt) {
  this->sink.Start(u"https://portal.example/item", u"/tmp/item.zip", 70000);
  bool continueTransfer = true;
  this->sink.Update(4096, 12, 2048, continueTransfer);
  this->sink.Update(70000, 0, 4096, continueTransfer);
  this->sink.Finish(true);

  // VARIANT_TRUE is -1 as a number, hence the "in -1" of both updates and the "Finish -1" for a
  // success.
  EXPECT_EQ(this->client.calls,
            (std::vector<std::string>{"Start https://portal.example/item /tmp/item.zip 70000", "Update 4096 12 2048 in -1",
                                      "Update 70000 0 4096 in -1", "Finish -1"}));
  EXPECT_TRUE(continueTransfer);
  EXPECT_TRUE(this->sink.SuccessFlag());
  EXPECT_EQ(this->client.references, 0u) << "the sink does not hold references to the client";
  EXPECT_EQ(zyvo::ui::GetActiveWindow(), nullptr) << "no dialog of the sink's own";
}

TYPED_TEST(ClientCallbackTest, ContinuesOnlyWhileTheClientAnswersTrue) {
  struct Case {
    VARIANT_BOOL answer;
    bool continues;
  };
  // Only the exact value VARIANT_TRUE (-1) continues. The answers 1 and -2 are nonzero, yet they
  // stop the transfer just as 0 does.
  for (const Case& c : {Case{VARIANT_TRUE, true}, Case{VARIANT_FALSE, false}, Case{1, false}, Case{-2, false}}) {
    // A new Start for each case sets the continue flag again, so a refusal in one case cannot leak
    // into the next.
    this->sink.Start(u"u", u"t", 10);
    this->client.answers = {c.answer};
    bool continueTransfer = true;
    this->sink.Update(1, 1, 1, continueTransfer);
    EXPECT_EQ(continueTransfer, c.continues) << "answer " << c.answer;
    EXPECT_EQ(this->sink.ContinueFlag(), c.continues) << "answer " << c.answer;
  }
}

TYPED_TEST(ClientCallbackTest, StartResetsTheFlagsAndFinishStoresTheOutcome) {
  this->client.answers = {VARIANT_FALSE};
  bool continueTransfer = true;
  this->sink.Start(u"u", u"t", 10);
  // A fresh sink has this flag true, so false here shows that Start itself cleared it.
  EXPECT_FALSE(this->sink.SuccessFlag()) << "a started transfer has not succeeded yet";
  this->sink.Update(5, 1, 1, continueTransfer);
  this->sink.Finish(false);
  EXPECT_FALSE(this->sink.ContinueFlag());
  EXPECT_FALSE(this->sink.SuccessFlag());

  this->sink.Start(u"u", u"t", -1);
  EXPECT_TRUE(this->sink.ContinueFlag()) << "the next transfer starts afresh";
  this->sink.Finish(true);
  EXPECT_TRUE(this->sink.SuccessFlag());
  EXPECT_EQ(this->client.calls.back(), "Finish -1");
  // The calls are counted over both transfers: 0 Start, 1 Update, 2 Finish, 3 the second Start, 4
  // the second Finish.
  EXPECT_EQ(this->client.calls[2], "Finish 0");
  EXPECT_EQ(this->client.calls[3], "Start u t -1") << "an unknown size reaches the client as given";
}

TEST(ProgressSink, WithoutStartUpdateAndFinishDoNothing) {
  TestSink sink;
  bool continueTransfer = true;
  sink.Update(100, 5, 1024, continueTransfer);
  sink.Finish(false);
  // The second Update follows a Finish(false), which must not have changed what later calls do.
  sink.Update(200, 5, 1024, continueTransfer);
  EXPECT_TRUE(continueTransfer);
  EXPECT_TRUE(sink.ContinueFlag());
  EXPECT_EQ(zyvo::ui::GetActiveWindow(), nullptr);
}

TEST(ProgressSink, FlagsStartTrue) {
  TestSink sink;
  EXPECT_TRUE(sink.ContinueFlag());
  EXPECT_TRUE(sink.SuccessFlag());
}

}  // namespace
}  // namespace mivora::progress
