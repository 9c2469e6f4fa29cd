// The Downloader class and the two ready-made dialog callbacks, with the
// scripted user in front of the library's own progress dialog.
#include <chrono>

#include "MivoraFileHelper.h"
#include "clock/test_clock.h"
#include "http_fixture.h"
#include "resource_ids.h"
#include "transfer/download_dialog.h"
#include "transfer/downloader.h"
#include "zyvo/unknown.h"

namespace mivora::net::testing {
namespace {

using namespace std::chrono_literals;
using zyvo::Bstr;
using zyvo::ComPtr;

// A host's callback that records what it was told.
class HostCallback final : public zyvo::Unowned<HostCallback, IDownloadCallback> {
 public:
  HRESULT Start(BSTR, BSTR, LONG bytes) override {
    order += 'S';
    total = bytes;
    return S_OK;
  }
  // A capital F marks success and a small f failure, so a single order string shows both the
  // sequence and the outcome.
  HRESULT Finish(VARIANT_BOOL success) override {
    order += success == VARIANT_TRUE ? 'F' : 'f';
    return S_OK;
  }
  HRESULT Update(LONG, LONG, LONG, VARIANT_BOOL* bContinue) override {
    // A run of updates adds one U, which keeps the expected string the same however many ticks
    // occur.
    if (order.empty() || order.back() != 'U') order += 'U';
    *bContinue = VARIANT_TRUE;
    return S_OK;
  }
  std::string order;
  LONG total = 0;
};

// Creates the downloader through its COM interface and drives it with fixed defaults, so each test
// states just what it varies.
class DownloaderTest : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    ASSERT_EQ(transfer::CDownloader::CreateInstance(nullptr, IID_IDownloader, downloader.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }
  // Passes no referer and a size of 0, and writes to the fixture's default target. A null callback
  // asks for the library's own dialog.
  HRESULT Download(IDownloadCallback* callback, const std::string& url, LONG* time, const std::string& label = "",
                   const std::string& agent = "test agent") {
    return downloader->Download(callback, Bstr(agent).Get(), Bstr(url).Get(), nullptr, 0, Bstr(Target()).Get(),
                                Bstr(label).Get(), time);
  }
  // Searches the dialogs recorded so far, whether or not they are still open, so it can be asked
  // after the download has returned.
  bool TransferDialogShown() const {
    for (const auto& dialog : user.record().dialogs)
      if (dialog.templateId == IDD_ONLINE_TRANSFER) return true;
    return false;
  }
  ComPtr<IDownloader> downloader;
};

TEST_F(DownloaderTest, ArgumentsAreCheckedBeforeAnythingIsSent) {
  const std::string url = Serve("a.bin", 10);
  // Starts at 5 so that the zero checked below must have been written by the failing call.
  LONG time = 5;
  EXPECT_EQ(Download(nullptr, url, nullptr), E_POINTER);
  EXPECT_EQ(Download(nullptr, url, &time, "", ""), E_INVALIDARG);
  EXPECT_EQ(time, 0);
  EXPECT_EQ(Download(nullptr, "", &time), E_INVALIDARG);
  // Checked before the last download, which does reach the server and turns its 404 into E_FAIL.
  EXPECT_TRUE(portal.Requests().empty());
  EXPECT_EQ(Download(nullptr, portal.HttpUrl() + "/missing", &time), E_FAIL);
}

TEST_F(DownloaderTest, QuickDownloadShowsNoDialogAndReportsItsDuration) {
  zyvo::clock::TestClock clock;
  // At 1 ms a reading the 51,200 bytes take about 51 reads, far below the 1.5 s after which
  // progress would appear. The clock still moves, so the reported time is above zero.
  clock.AdvanceOnEachReading(1ms);
  const std::string url = Serve("quick.bin", 50 * 1024);
  LONG time = 0;
  EXPECT_EQ(Download(nullptr, url, &time), S_OK);
  EXPECT_GT(time, 0);
  EXPECT_EQ(Contents(Target()), served["quick.bin"]);
  EXPECT_FALSE(TransferDialogShown());
}

TEST_F(DownloaderTest, HostCallbackGetsTheProgressInsteadOfTheDialog) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);
  const std::string url = Serve("hosted.bin", 150 * 1023);
  HostCallback host;
  LONG time = 0;
  EXPECT_EQ(Download(&host, url, &time), S_OK);
  EXPECT_EQ(host.order, "SUF");
  EXPECT_EQ(host.total, 150 * 1023);
  EXPECT_FALSE(TransferDialogShown());
}

TEST_F(DownloaderTest, OwnDialogShowsTheTemplateHeadlineAndCancelAborts) {
  // The scripted user waits for three progress reports in dialog 103 and then clicks control 2.
  // The 400 reads at 20 ms come to about 8 s of test time, which leaves enough ticks for that.
  zyvo::ui::ScriptedSession canceller("dialog 103\n  after 3 reports\n  click 2\nend\n");
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);
  const std::string url = Serve("cancelled.bin", 400 * 1023);
  LONG time = 0;
  EXPECT_EQ(Download(nullptr, url, &time), E_ABORT);
  // A cancelled download reports no duration, even though time has passed.
  EXPECT_EQ(time, 0);
  // The record is taken from this session and not from the fixture's user, because this one played
  // the user during the download.
  const auto record = canceller.record();
  ASSERT_EQ(record.dialogs.size(), 1u);
  const zyvo::ui::ControlRecord* headline = record.dialogs[0].control(243);
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->text, u"The web resource is being transferred");
  EXPECT_FALSE(record.dialogs[0].open) << "the dialog is gone after the transfer";
}

TEST_F(DownloaderTest, DialogCallbackShowsItsLabelFromTheNextStartOn) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(20ms);
  const std::string url = Serve("labelled.bin", 150 * 1023);
  ComPtr<IDownloadCallback> dialog;
  ASSERT_EQ(transfer::CDownloadDialog::CreateInstance(nullptr, IID_IDownloadCallback,
                                                      dialog.ReleaseAndGetVoidAddressOf()),
            S_OK);
  // The label is set through a second interface of the same object, so the text put there is what
  // the download's Start finds.
  ComPtr<IDownloadDialog> label;
  ASSERT_EQ(dialog.As(&label), S_OK);

  // Starts false so that the true checked below must come from Update.
  VARIANT_BOOL carryOn = VARIANT_FALSE;
  EXPECT_EQ(dialog->Update(1, 1, 1, &carryOn), S_OK);
  EXPECT_EQ(carryOn, VARIANT_TRUE) << "Update without Start leaves continue true";
  EXPECT_EQ(dialog->Finish(VARIANT_TRUE), S_OK);
  // Neither call may open a dialog, since no Start came before them.
  EXPECT_TRUE(user.record().dialogs.empty());

  EXPECT_EQ(label->put_Label(Bstr("Fetching maps").Get()), S_OK);
  LONG time = 0;
  // The helper passes an empty label, so the headline checked below can come just from the
  // callback object.
  EXPECT_EQ(Download(dialog.Get(), url, &time), S_OK);
  const auto record = user.record();
  ASSERT_EQ(record.dialogs.size(), 1u);
  EXPECT_EQ(record.dialogs[0].control(243)->text, u"Fetching maps");
}

}  // namespace
}  // namespace mivora::net::testing
