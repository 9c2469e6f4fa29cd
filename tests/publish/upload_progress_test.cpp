// The progress of an upload on the test clock: no reports for a quick one;
// Start after 1.5 seconds and at most four reports a second for a slow one;
// cancellation by the host's callback and by the library's own dialog.
#include <chrono>

#include "clock/test_clock.h"
#include "publish_fixture.h"
#include "recording_callback.h"
#include "resource_ids.h"

namespace mivora::publish::testing {
namespace {

using namespace std::chrono_literals;

// Runs uploads against a test clock that moves a fixed step on each reading, so whether an upload
// counts as slow depends on that step and not on the machine. BigFile() makes bodies large enough
// to be sent in many pieces, and a RecordingCallback keeps what the host was told and when. The
// tests then compare that record with the request the emulator received. The last one gives no
// callback, which brings up the library's own dialog.
class UploadProgressTest : public PublishFixture {
 protected:
  std::string BigFile(const std::string& name, std::size_t size) {
    std::string bytes(size, '\0');
    // A varying pattern that is the same in each run.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
    return WriteFile(name, bytes);
  }
};

TEST_F(UploadProgressTest, AQuickUploadReportsNothing) {
  zyvo::clock::TestClock clock;
  // At one millisecond a reading, more than 1500 readings would have to pass before Start was due.
  clock.AdvanceOnEachReading(1ms);
  RecordingCallback host(clock);
  UploadArgs a;
  a.file = BigFile("Quick.lpk", 1 << 20);
  a.overwrite = true;
  a.callback = &host;
  EXPECT_EQ(Upload(a).hr, S_OK);
  EXPECT_TRUE(host.calls.empty()) << host.Order();
  EXPECT_TRUE(user.record().dialogs.empty());
}

TEST_F(UploadProgressTest, ASlowUploadStartsAfterOneAndAHalfSecondsAndReportsAtMostFourTimesASecond) {
  zyvo::clock::TestClock clock;
  // At 40 milliseconds a reading, 38 readings make 1.52 seconds, enough for Start to come early in
  // the upload.
  clock.AdvanceOnEachReading(40ms);
  RecordingCallback host(clock);
  UploadArgs a;
  a.file = BigFile("Slow Roads.lpk", 6 << 20);
  a.overwrite = true;
  a.callback = &host;
  // Taken before the upload as the base for the delay of Start.
  const double before = host.Seconds();
  const UploadAnswer answer = Upload(a);
  ASSERT_EQ(answer.hr, S_OK) << answer.message;

  ASSERT_EQ(host.Order(), "SUF");
  const auto posts = AddItemRequests();
  ASSERT_EQ(posts.size(), 1u);
  const LONG total = std::stol(posts[0].Header("Content-Length"));
  EXPECT_EQ(host.calls.front().a, total);
  EXPECT_EQ(host.startText, "Uploading file");
  EXPECT_EQ(host.startSource, "Slow Roads.lpk");
  EXPECT_GT(host.calls.front().seconds - before, 1.5);
  EXPECT_EQ(host.calls.back().a, 1) << "Finish(true)";

  LONG lastDone = 0;
  // One second earlier than Start, so the first Update meets the gap check however soon it follows
  // Start.
  double lastTime = host.calls.front().seconds - 1;
  std::size_t updates = 0;
  for (const auto& call : host.calls) {
    if (call.what != 'U') continue;
    ++updates;
    EXPECT_GT(call.a, lastDone) << "the bytes written grow";
    EXPECT_LE(call.a, total);
    EXPECT_GE(call.b, 0) << "seconds to go, once there is a rate";
    EXPECT_GT(call.c, 0) << "bytes per second";
    EXPECT_GT(call.seconds - lastTime, 0.25) << "at most four reports a second";
    lastDone = call.a;
    lastTime = call.seconds;
  }
  // With fewer updates the loop above would prove little about the gaps between them.
  EXPECT_GE(updates, 3u);
}

TEST_F(UploadProgressTest, TheCallbackCancelsAndThePortalGetsACutBody) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(40ms);
  RecordingCallback host(clock);
  host.cancelAtUpdate = 2;
  UploadArgs a;
  a.file = BigFile("Cancelled.lpk", 6 << 20);
  a.callback = &host;
  const std::size_t itemsBefore = publishing().Items("demo").size();
  const UploadAnswer answer = Upload(a);
  EXPECT_EQ(answer.hr, E_ABORT);
  EXPECT_EQ(answer.message, "");
  EXPECT_EQ(answer.itemId, "");
  EXPECT_EQ(host.Order(), "SUF");
  EXPECT_EQ(host.calls.back().a, 0) << "Finish(false)";
  // After the answer "stop" at the second Update, no third one is made.
  EXPECT_EQ(host.updates, 2);

  const auto posts = AwaitAddItemRequests(1);
  ASSERT_EQ(posts.size(), 1u);
  // The header declared the full length before the cancel, so a shorter recorded body shows that
  // sending really stopped.
  EXPECT_LT(posts[0].bodySize, std::stoull(posts[0].Header("Content-Length"))) << "the request is not ended";
  EXPECT_EQ(publishing().Items("demo").size(), itemsBefore);
}

TEST_F(UploadProgressTest, TheOwnDialogShowsTheUploadLabelAndItsCancelAborts) {
  // Upload() does not return until the transfer ends, so the script that presses the button must
  // be in place beforehand. Its session also records the dialog, which is why the checks read
  // canceller and not user.
  zyvo::ui::ScriptedSession canceller("dialog 103\n  after 3 reports\n  click 2\nend\n");
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(40ms);
  UploadArgs a;
  a.file = BigFile("Dialog.lpk", 6 << 20);
  EXPECT_EQ(Upload(a).hr, E_ABORT);
  const auto record = canceller.record();
  ASSERT_EQ(record.dialogs.size(), 1u);
  EXPECT_EQ(record.dialogs[0].templateId, static_cast<UINT>(IDD_ONLINE_TRANSFER));
  const zyvo::ui::ControlRecord* headline = record.dialogs[0].control(IDC_TRANSFER_HEADLINE);
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->text, u"Uploading file to Mivora Online");
  EXPECT_FALSE(record.dialogs[0].open) << "the dialog is gone after the upload";
}

}  // namespace
}  // namespace mivora::publish::testing
