// The emulator's record of the requests it received.
#include <httplib.h>

#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using Recording = PortalTest;
using portal::Listener;
using portal::RecordedRequest;

// Sends requests through libcurl and compares what the emulator recorded with what was sent.
// Requests returns the record in arrival order, and ClearRequests empties it between steps. The
// tests cover the parsed parts of a request, bodies kept byte for byte, the header fields, and
// requests whose answers were cut, refused or not found.
TEST_F(Recording, KeepsEveryPartOfARequest) {
  std::string body = RandomBytes(100000);
  body[10] = '\0';  // bytes, not text
  Fetch(Https("/sharing/some%20where?f=json&name=a%20b&empty=&plus=x+y&f=again"),
        {.method = "POST",
         .body = body,
         .headers = {"X-Mivora-Test: first", "Content-Type: application/octet-stream"},
         .caFile = portal_.CaFile().string()});

  const std::vector<RecordedRequest> requests = portal_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& r = requests[0];
  EXPECT_EQ(r.listener, Listener::Https);
  EXPECT_EQ(r.method, "POST");
  // Target and query keep the escapes as sent, while path and params hold decoded text.
  EXPECT_EQ(r.target, "/sharing/some%20where?f=json&name=a%20b&empty=&plus=x+y&f=again");
  EXPECT_EQ(r.path, "/sharing/some where");
  EXPECT_EQ(r.query, "f=json&name=a%20b&empty=&plus=x+y&f=again");
  // A list of pairs rather than a map: order and the repeated "f" are kept, and the plus sign in
  // "x+y" is decoded to a space.
  const std::vector<std::pair<std::string, std::string>> params = {
      {"f", "json"}, {"name", "a b"}, {"empty", ""}, {"plus", "x y"}, {"f", "again"}};
  EXPECT_EQ(r.params, params);
  // With "f" given twice, the first value is returned.
  EXPECT_EQ(r.Param("f"), "json");
  // A parameter with an empty value still counts as present.
  EXPECT_TRUE(r.HasParam("empty"));
  EXPECT_FALSE(r.HasParam("token"));
  // Field names are matched without regard to case, here and for "HOST" below.
  EXPECT_EQ(r.Header("x-mivora-test"), "first");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(body.size()));
  EXPECT_TRUE(r.HasHeader("HOST"));
  EXPECT_FALSE(r.HasHeader("Authorization"));
  EXPECT_TRUE(r.body == body) << "recorded " << r.body.size() << " bytes";
}

TEST_F(Recording, MultipartBodiesAsSentWhetherTheyParseOrNot) {
  // The random part may hold any byte value, so a body rebuilt from parsed parts or treated as
  // text would be likely to differ.
  const std::string wellFormed =
      "--{B}\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.bin\"\r\n\r\n" + RandomBytes(70000) +
      "\r\n--{B}--\r\n";
  // The first two bodies parse as multipart. The others lack parts, a boundary or any content, and
  // still have to reach both service and record unchanged.
  struct Case {
    const char* type;
    std::string body;
  } cases[] = {
      {"multipart/form-data; Charset=UTF-8; boundary={B}", wellFormed},
      {"Multipart/Form-Data; boundary={B}", wellFormed},
      {"multipart/form-data; boundary={B}", "no parts at all"},
      {"multipart/form-data", "and no boundary"},
      {"multipart/form-data; boundary={B}", ""},
  };
  std::string seen;
  // The handler writes to a local of this test by reference. It runs before its answer goes out,
  // so seen is set by the time Fetch returns.
  portal_.AddService("POST", "/upload", [&seen](const httplib::Request& req, httplib::Response& res) {
    seen = req.body;
    res.set_content("ok", "text/plain");
  });
  for (const Case& c : cases) {
    // Emptied on each pass so that requests[0] is the request of this case.
    portal_.ClearRequests();
    const Fetched got = Fetch(Http("/upload"), {.method = "POST", .body = c.body,
                                                .headers = {std::string("Content-Type: ") + c.type}});
    EXPECT_EQ(got.status, 200) << c.type << " " << c.body.size();
    EXPECT_TRUE(seen == c.body) << c.type << ": the service saw " << seen.size() << " bytes";
    const std::vector<RecordedRequest> requests = portal_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Content-Type"), c.type);
    // A colon cannot be part of an HTTP field name, so one here would mean that a header line was
    // split in the wrong place.
    for (const auto& field : requests[0].headers) EXPECT_EQ(field.first.find(':'), std::string::npos) << field.first;
    EXPECT_TRUE(requests[0].body == c.body) << c.type << ": recorded " << requests[0].body.size() << " bytes";
  }
}

TEST_F(Recording, OnlyTheFieldsTheClientSent) {
  // "Accept:" without a value tells libcurl to leave out the field it would otherwise add.
  Fetch(Http("/x"), {.headers = {"Accept:", "User-Agent: portal-test"}});  // besides Host, these alone
  const std::vector<RecordedRequest> requests = portal_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  std::vector<std::string> names;
  for (const auto& field : requests[0].headers) names.push_back(field.first);
  // Anything the server side had added to the record would show up as an extra name.
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent"}));
}

TEST_F(Recording, InArrivalOrderAcrossBothListenersWhateverTheAnswer) {
  const std::string path = PutFile("file.bin", RandomBytes(5000));
  Fetch(Http(path));
  FetchSecure("/missing");
  Fetch(Http(path + "?fault_cut=10"));
  Fetch(Http(path), {.method = "HEAD"});
  // An unknown fault parameter is refused with 400, yet the request belongs in the record.
  Fetch(Http("/?fault_nonsense=1"));

  struct Expected {
    Listener listener;
    const char* method;
    const char* target;
  } expected[] = {
      {Listener::Http, "GET", "/file.bin"},           {Listener::Https, "GET", "/missing"},
      {Listener::Http, "GET", "/file.bin?fault_cut=10"}, {Listener::Http, "HEAD", "/file.bin"},
      {Listener::Http, "GET", "/?fault_nonsense=1"},
  };
  const std::vector<RecordedRequest> requests = portal_.Requests();
  // Has to stop on a mismatch, because the loop indexes expected by the number of recorded
  // requests.
  ASSERT_EQ(requests.size(), std::size(expected));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].listener, expected[i].listener) << i;
    EXPECT_EQ(requests[i].method, expected[i].method) << i;
    EXPECT_EQ(requests[i].target, expected[i].target) << i;
  }
}

TEST_F(Recording, ClearForgetsWhatCameBefore) {
  Fetch(Http("/before"));
  portal_.ClearRequests();
  Fetch(Http("/after"));
  const std::vector<RecordedRequest> requests = portal_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/after");
}

}  // namespace
}  // namespace zyvo::testing
