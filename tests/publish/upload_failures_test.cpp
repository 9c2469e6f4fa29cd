// What an upload answers when it cannot be made or the portal refuses it:
// results, out-strings, diagnostic boxes, and what reached the emulator.
#include <sys/stat.h>

#include <chrono>

#include "broken_replies.h"
#include "clock/test_clock.h"
#include "publish_fixture.h"
#include "recording_callback.h"

namespace mivora::publish::testing {
namespace {

using namespace std::chrono_literals;

// Runs uploads that are meant to go wrong and checks three things together: the result code, the
// two out-strings, and the requests that got through to the emulator. Upload() takes its arguments
// from an UploadArgs and returns an UploadAnswer whose strings start as "old message" and "old
// id", so a test can tell strings left alone from strings replaced. Failures before the request is
// opened leave them alone, later ones replace them. Where the library reports a failure on screen,
// ShowedBoxFor() searches the boxes that Boxes() collects from the scripted user's record.
class UploadFailuresTest : public PublishFixture {
 protected:
  // The diagnostic boxes shown so far.
  std::vector<std::u16string> Boxes() const {
    std::vector<std::u16string> texts;
    for (const auto& box : user.record().messageBoxes) texts.push_back(box.caption + u": " + box.text);
    return texts;
  }
  // Boxes() joins caption and text with ": ", so the step "Calling HttpSendRequestEx()" matches a
  // box that begins "Internet Error: Error while Calling HttpSendRequestEx()". The closing newline
  // makes the step match as a whole, not as the start of a longer one.
  bool ShowedBoxFor(const std::u16string& step) const {
    for (const std::u16string& box : Boxes())
      if (box.starts_with(u"Internet Error: Error while " + step + u"\n")) return true;
    return false;
  }
};

TEST_F(UploadFailuresTest, AFileThatIsMissingOrAFolderSendsNothing) {
  // TempPath("") is the temporary folder itself: a path that exists but is no file, which must be
  // turned away just like one that does not exist.
  for (const std::string& file : {TempPath("absent.lpk"), TempPath("")}) {
    SCOPED_TRACE(file);
    portal().ClearRequests();
    UploadArgs a;
    a.file = file;
    const UploadAnswer answer = Upload(a);
    EXPECT_EQ(answer.hr, E_FAIL);
    // The upload gives up before it opens a request, so both strings keep what they held before
    // the call.
    EXPECT_EQ(answer.message, "old message");
    EXPECT_EQ(answer.itemId, "old id");
    EXPECT_TRUE(RequestsTo("/sharing/content/users/demo/addItem").empty());
  }
}

TEST_F(UploadFailuresTest, AFileThatDoesNotOpenForReadingIsReported) {
  ShowErrorMessages();
  // A pipe passes for a file that exists, yet gives no file to read.
  const std::string pipe = TempPath("pipe.lpk");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  UploadArgs a;
  a.file = pipe;
  const UploadAnswer answer = Upload(a);
  EXPECT_EQ(answer.hr, E_FAIL);
  EXPECT_TRUE(ShowedBoxFor(u"Error on opening File")) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(answer.message, "") << "the request was open, so the out-strings are replaced";
  EXPECT_EQ(answer.itemId, "");
  EXPECT_TRUE(AddItemRequests().empty());
}

TEST_F(UploadFailuresTest, ABodyLongerThanTheDeclaredLengthCanSayFailsBeforeItIsSent) {
  ShowErrorMessages();
  const std::string file = TempPath("Huge.lpk");
  // resize_file needs an existing file, so an empty one is made first.
  std::ofstream(file, std::ios::binary).close();
  // 4ull << 30 is 4294967296, so the file alone has 4294967297 bytes, past 4294967295, the largest
  // length a 32-bit count can hold, before the form's other parts are added.
  std::filesystem::resize_file(file, (4ull << 30) + 1);  // sparse: nothing is written
  UploadArgs a;
  a.file = file;
  EXPECT_EQ(Upload(a).hr, E_FAIL);
  EXPECT_TRUE(ShowedBoxFor(u"Calling HttpSendRequestEx()")) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(RequestsTo("/sharing/content/users/demo/addItem").size(), 1u) << "only the empty probe";
  // AddItemRequests() leaves out the empty probe that RequestsTo() counts, so the two checks
  // together show that no form was posted.
  EXPECT_TRUE(AddItemRequests().empty());
}

TEST_F(UploadFailuresTest, FiguresPastTwoGigabytesAreClampedForTheCallback) {
  zyvo::clock::TestClock clock;
  clock.AdvanceOnEachReading(40ms);
  RecordingCallback host(clock);
  // Stopping at the first Update spares the test from sending three gigabytes.
  host.cancelAtUpdate = 1;
  const std::string file = TempPath("Three gigabytes.lpk");
  std::ofstream(file, std::ios::binary).close();
  std::filesystem::resize_file(file, 3ull << 30);
  UploadArgs a;
  a.file = file;
  a.callback = &host;
  EXPECT_EQ(Upload(a).hr, E_ABORT);
  ASSERT_EQ(host.Order(), "SUF");
  // The file has 3221225472 bytes, more than a LONG can hold, so the total is held at 2147483647
  // instead of wrapping to a negative number.
  EXPECT_EQ(host.calls.front().a, 0x7FFFFFFF) << "the total in Start";
  // A cancelled upload returns without finishing its request, so the test waits for the emulator
  // to record it.
  const auto posts = AwaitAddItemRequests(1);
  ASSERT_EQ(posts.size(), 1u);
  // The form's other parts come on top of the file's bytes, hence greater than and not equal. The
  // header is not clamped, so it is read as a 64-bit number.
  EXPECT_GT(std::stoull(posts[0].Header("Content-Length")), 3ull << 30) << "the declared length is the whole body";
}

TEST_F(UploadFailuresTest, ThePortalsReplyDecides) {
  struct Case {
    std::string reply;
    HRESULT hr;
    std::string message, itemId;
  };
  // Failure is marked by a false success, in capitals too, or by an error object even when success
  // is absent. The message is also found inside the error object, and the identifier is handed out
  // on failure as well, as with "x1" and "x2".
  const Case cases[] = {
      {R"({"success" : true, "id" : "abc123"})", S_OK, "", "abc123"},
      {R"({"success" : false, "message" : "Quota exceeded", "id" : "x1"})", E_FAIL, "Quota exceeded", "x1"},
      {R"({"success" : FALSE})", E_FAIL, "", ""},
      {R"({"error" : {"code" : 500, "message" : "Upload failed", "details" : []}, "id" : "x2"})", E_FAIL,
       "Upload failed", "x2"},
      // Not a JSON reply: nothing marks a failure, and nothing names an item.
      {"<html>Service unavailable</html>", S_OK, "", ""},
  };
  const std::string file = WriteFile("odd.lpk", "odd bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    canned().Set("/sharing/content/users/odd/addItem", c.reply);
    UploadArgs a;
    a.file = file;
    a.user = kOdd.userName;
    a.password = kOdd.password;
    const UploadAnswer answer = Upload(a);
    EXPECT_EQ(answer.hr, c.hr);
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(answer.itemId, c.itemId);
  }
}

// A reply to the upload's post that breaks on the wire is no answer from the
// portal: the upload fails with no item named, whatever part of the reply
// came, and the next upload works.
TEST_F(UploadFailuresTest, BrokenRepliesToThePostFailAndTheNextUploadWorks) {
  const std::string file = WriteFile("Broken reply.lpk", "package bytes");
  const std::string path = "/sharing/content/users/demo/addItem";
  // The reply is {"success" : true, "id" : "..."}: at least 30 bytes.
  for (const zyvo::testing::BrokenReply& broken : zyvo::testing::BrokenReplies(30)) {
    SCOPED_TRACE(broken.name);
    portal().SetFaults(path, broken.faults, 1, 1);  // the post after the empty probe
    UploadArgs a;
    a.file = file;
    // The portal may have stored the item before its reply broke, so without overwrite the next
    // pass could be refused because of the name.
    a.overwrite = true;
    const UploadAnswer answer = Upload(a);
    EXPECT_EQ(answer.hr, E_FAIL);
    EXPECT_EQ(answer.itemId, "");
    EXPECT_EQ(answer.message, "");
  }
  // Each fault was set for a single post, so none is left to disturb this upload.
  UploadArgs a;
  a.file = file;
  a.overwrite = true;
  const UploadAnswer answer = Upload(a);
  EXPECT_EQ(answer.hr, S_OK) << answer.message;
  EXPECT_EQ(publishing().Items("demo").back().id, answer.itemId);
}

TEST_F(UploadFailuresTest, WithoutATokenTheTokenServiceAnswers) {
  const std::string file = WriteFile("Tokenless.lpk", "bytes");
  zyvo::ComPtr<INuboSignOn> signOn;
  ASSERT_EQ(zyvo::CreateInstance(CLSID_NuboSignOn, &signOn), S_OK);
  zyvo::Bstr token, referer, message;
  LONG expiration = 0;

  // Refused credentials: the token service's own failure.
  const HRESULT refused =
      signOn->GetTokenWithCredentials(0, zyvoNuboTokenOptionNubo, zyvo::Bstr("demo").Get(), zyvo::Bstr("wrong").Get(),
                                      token.InOut(), referer.InOut(), &expiration, message.InOut());
  // The service's own result is kept for comparison, so the test does not depend on which failure
  // code it uses.
  ASSERT_TRUE(FAILED(refused));
  UploadArgs a;
  a.file = file;
  a.password = "wrong";
  UploadAnswer answer = Upload(a);
  EXPECT_EQ(answer.hr, refused);
  // The failure comes before the upload's request, so the old identifier stays.
  EXPECT_EQ(answer.itemId, "old id");

  // No remembered sign-in, and the sign-in dialog closed: no token.
  const HRESULT closed =
      signOn->GetToken(0, zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration, message.InOut());
  // The service reports success yet gives no token; the upload has to turn this case into E_FAIL
  // itself.
  ASSERT_TRUE(SUCCEEDED(closed) && token.Empty());
  a.user = a.password = "";
  answer = Upload(a);
  EXPECT_EQ(answer.hr, E_FAIL);
  EXPECT_EQ(answer.message, message.Utf8()) << "the token service's message";
  EXPECT_EQ(answer.itemId, "old id");
  // Neither attempt got as far as the empty probe, since a token is needed first.
  EXPECT_TRUE(RequestsTo("/sharing/content/users/demo/addItem").empty());
}

TEST_F(UploadFailuresTest, AnEmptyUserNameUsesTheRememberedSignInNotThePassword) {
  RememberDemoSignIn();
  UploadArgs a;
  a.file = WriteFile("Remembered.lpk", "bytes");
  a.user = "";
  // A wrong password makes the test telling: the upload can succeed only if the password is
  // ignored.
  a.password = "not the password";
  a.overwrite = true;
  const UploadAnswer answer = Upload(a);
  EXPECT_EQ(answer.hr, S_OK) << answer.message;
  EXPECT_EQ(publishing().Items("demo").back().id, answer.itemId);
}

}  // namespace
}  // namespace mivora::publish::testing
