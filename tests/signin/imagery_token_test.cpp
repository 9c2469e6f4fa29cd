// The imagery token and the map style metadata against the shared emulator's
// imagery adaptor. The library keeps the imagery token and the style answers
// for the life of the process, so what must start from nothing (the machine
// setting read by the credential protector, its absence) runs as mivora
// processes; the cache and the reply scan run in this process.
#include <ctime>

#include "clock/test_clock.h"
#include "imagery_token.h"
#include "net/reply_scanner.h"
#include "net/web_context.h"
#include "portal/imagery_service.h"
#include "token_service_fixture.h"
#include "zyvo/clock.h"
#include "zyvo/platform_components.h"

namespace mivora::signin::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;

// The bar, the plus and the slash need care in a URL query, so the comparison with the token
// parameter the portal received also covers the escaping.
constexpr char kImageryToken[] = "imagery|token+for/tests";
constexpr char kMetadataPath[] = "/imagery/services/imagery/getmetadata";
constexpr char kClientIpPath[] = "/imagery/services/identity/clientip";

class ImageryTokenTest : public TokenServiceFixture {
 protected:
  void SetUp() override {
    TokenServiceFixture::SetUp();
    // SetUp runs for each test but the portal is shared by them, so a function-local static adds
    // the service once per process. It comes after the base SetUp, which prepares the portal.
    static const bool added = [] {
      zyvo::portal::AddImageryService(portal(), kImageryToken);
      return true;
    }();
    (void)added;
  }

  // An ASSERT in a helper leaves just the helper. If storing fails, the test is marked as failed
  // but goes on with its next line.
  static void StoreSetting() {
    ASSERT_EQ(zyvo::components::StoreImageryToken(zyvo::Utf16ToUtf8(net::kDefaultCredentialKey), kImageryToken),
              S_OK);
  }

  // The placeholders in braces are part of the expected text: the library hands the address on
  // without filling them in. "Road" gives
  // /imagery/tiles/Road/{subdomain}/{quadkey}.jpeg?g=1&mkt={culture} after the portal's address.
  static std::string TileAddress(const std::string& style) {
    return portal().HttpsUrl() + "/imagery/tiles/" + style + "/{subdomain}/{quadkey}.jpeg?g=1&mkt={culture}";
  }

  // The result holds copies, so it stays valid when the portal's list is cleared.
  static std::vector<zyvo::portal::RecordedRequest> RequestsFor(const std::string& path) {
    std::vector<zyvo::portal::RecordedRequest> found;
    for (const auto& r : portal().Requests())
      if (r.path == path) found.push_back(r);
    return found;
  }

  // The start values are ones that the tests do not expect back. A failing call has to write 0
  // into expiration, and the -1 here shows whether it did.
  struct Metadata {
    HRESULT hr = E_UNEXPECTED;
    zyvo::Bstr token, referer, imageAddress;
    LONG expiration = -1;
  };
  // Each call asks for a new sign-on object, so an answer that comes from a cache was kept by the
  // library and not by the object.
  static Metadata GetMetadata(const std::string& style) {
    zyvo::ComPtr<INuboMSVEAdmin> imagery;
    EXPECT_EQ(NewSignOn().As(&imagery), S_OK);
    Metadata m;
    m.hr = imagery->GetImageryMetadata(zyvoNuboTokenOptionMSVE, zyvo::Bstr(style).Get(), m.token.Out(),
                                       m.referer.Out(), &m.expiration, m.imageAddress.Out());
    return m;
  }

  // The status is 200, so the transfer itself succeeds and the body alone decides the outcome. The
  // forced reply stays in force for later requests until it is replaced or ClearFaults is called.
  static void ForceMetadataReply(const std::string& body) {
    zyvo::portal::ResponseFaults faults;
    faults.status = 200;
    faults.statusBody = body;
    portal().SetFaults(kMetadataPath, faults);
  }

  static ProgramResult Mivora(const std::vector<std::string>& words) {
    return RunProgram(BuildProgram("mivora"), words);
  }
};

// This has to be the first successful Road request of the process. An earlier one would leave its
// answer in the cache, and the first call here would return that older expiry. The other tests
// fetch Road in mivora processes or with arguments that are refused.
TEST_F(ImageryTokenTest, KnownStyleIsAskedForOnceThenComesFromTheCache) {
  StoreSetting();
  // The test clock is in place before the time is read, as the expiry is compared to the exact
  // second.
  zyvo::clock::TestClock clock;
  const LONGLONG now = ZyvoWallClockSeconds();
  const Metadata first = GetMetadata("Road");
  ASSERT_EQ(first.hr, S_OK);
  EXPECT_EQ(first.token.Utf8(), kImageryToken);
  EXPECT_EQ(first.referer.Utf8(), "127.0.0.1");
  EXPECT_EQ(first.imageAddress.Utf8(), TileAddress("Road"));
  EXPECT_EQ(first.expiration, now + 1440) << "24 minutes from the wall clock";

  portal().ClearRequests();
  // Ten minutes is well inside the 24 for which the answer holds. A fresh answer would now expire
  // at now + 600 + 1440, so the equal expiry below shows that nothing was asked again.
  clock.Advance(std::chrono::minutes(10));
  const Metadata second = GetMetadata("Road");
  ASSERT_EQ(second.hr, S_OK);
  EXPECT_EQ(second.imageAddress.Utf8(), first.imageAddress.Utf8());
  EXPECT_EQ(second.expiration, first.expiration) << "the cached answer, expiry and all";
  EXPECT_TRUE(portal().Requests().empty()) << "the second Road request reaches no service";
}

TEST_F(ImageryTokenTest, OtherStyleIsAskedForEveryTimeWithTheTokenAndTheReferer) {
  StoreSetting();
  for (int round = 0; round < 2; ++round) {
    // The list is cleared in each round, so exactly one metadata request must be seen both times.
    // A cached answer would leave the second round with none.
    portal().ClearRequests();
    const Metadata m = GetMetadata("CanvasDark");
    ASSERT_EQ(m.hr, S_OK);
    EXPECT_EQ(m.imageAddress.Utf8(), TileAddress("CanvasDark"));
    const auto asked = RequestsFor(kMetadataPath);
    ASSERT_EQ(asked.size(), 1u) << "round " << round;
    EXPECT_EQ(asked[0].Param("token"), kImageryToken);
    EXPECT_EQ(asked[0].Param("style"), "CanvasDark");
    EXPECT_EQ(asked[0].Header("Referer"), "127.0.0.1");
    EXPECT_EQ(asked[0].Header("User-Agent"), "Mivora Bing URI");
    // Each metadata call also asks once for the client address, under a different agent name.
    const auto addressed = RequestsFor(kClientIpPath);
    ASSERT_EQ(addressed.size(), 1u);
    EXPECT_EQ(addressed[0].Header("User-Agent"), "Mivora Single Signon");
  }
}

TEST_F(ImageryTokenTest, ReplyWithoutAnImageAddressGivesNoValues) {
  StoreSetting();
  // None of these holds a complete, non-empty ImageURI value. They range from text that is not
  // JSON, through valid JSON without the key, to replies cut at various places.
  const std::string replies[] = {
      "",  // the emulator's short text body: not JSON
      "<html><body>Service unavailable</body></html>",
      "{\"error\":\"InvalidToken\",\"message\":\"The imagery token is not valid.\"}",
      "{\"style\":\"CanvasDark\",\"zoomMin\":\"1\"}",
      "{\"ImageURI\":\"\"}",
      "{\"ImageURI\":\"https://tiles.example/{quadkey}",  // cut before its closing quote
      "{\"ImageURI\":",
      "{",
  };
  for (const std::string& reply : replies) {
    ForceMetadataReply(reply);
    const Metadata m = GetMetadata("CanvasDark");
    EXPECT_EQ(m.hr, E_FAIL) << reply;
    // The token is already known when the reply is judged, yet the caller gets none of the values:
    // the strings stay empty and the expiry is 0.
    EXPECT_TRUE(m.token.Empty() && m.referer.Empty() && m.imageAddress.Empty()) << reply;
    EXPECT_EQ(m.expiration, 0) << reply;
  }
  // The counterpart with a complete value goes the same way and succeeds, so the failures above
  // come from the bodies. The host is not the portal's, which shows that the address is passed on
  // as it stands.
  ForceMetadataReply("{\"ImageURI\":\"https://tiles.example/{quadkey}\"}");
  EXPECT_EQ(GetMetadata("CanvasDark").imageAddress.Utf8(), "https://tiles.example/{quadkey}");
}

TEST_F(ImageryTokenTest, FailedStyleIsNotCached) {
  StoreSetting();
  // Aerial fails first and is then asked for again with the fault removed. Had the failure been
  // kept, the second call would return E_FAIL too. No other test here asks for this style in this
  // process.
  ForceMetadataReply("{\"error\":\"busy\"}");
  EXPECT_EQ(GetMetadata("Aerial").hr, E_FAIL);
  portal().ClearFaults();
  const Metadata m = GetMetadata("Aerial");
  ASSERT_EQ(m.hr, S_OK);
  EXPECT_EQ(m.imageAddress.Utf8(), TileAddress("Aerial"));
}

TEST_F(ImageryTokenTest, ImageryKindOfTheTokenCalls) {
  StoreSetting();
  zyvo::ComPtr<INuboSignOn> signOn = NewSignOn();
  Answer got;
  // The message goes in filled, so the check for an empty one proves that a successful call clears
  // it.
  got.message = zyvo::Bstr(std::string("left over"));
  got.hr = signOn->GetToken(0, zyvoNuboTokenOptionMSVE, got.token.InOut(), got.referer.InOut(), &got.expiration,
                            got.message.InOut());
  ASSERT_EQ(got.hr, S_OK);
  EXPECT_EQ(got.token.Utf8(), kImageryToken);
  EXPECT_EQ(got.referer.Utf8(), "127.0.0.1");
  EXPECT_TRUE(got.message.Empty());

  // The name and the password play no part for the imagery kind: made-up ones still give the
  // machine's token.
  Answer withCredentials;
  withCredentials.hr = signOn->GetTokenWithCredentials(
      0, zyvoNuboTokenOptionMSVE, zyvo::Bstr(std::string("ignored")).Get(), zyvo::Bstr(std::string("x")).Get(),
      withCredentials.token.InOut(), withCredentials.referer.InOut(), &withCredentials.expiration,
      withCredentials.message.InOut());
  EXPECT_EQ(withCredentials.hr, S_OK);
  EXPECT_EQ(withCredentials.token.Utf8(), kImageryToken);
  // This covers both calls above, the one with credentials included.
  EXPECT_TRUE(TokenRequests().empty()) << "no portal sign-in for the imagery kind";

  Answer current;
  current.hr = signOn->GetCurrentToken(zyvoNuboTokenOptionMSVE, current.token.InOut(), current.referer.InOut(),
                                       &current.expiration);
  EXPECT_EQ(current.hr, S_OK);
  EXPECT_EQ(current.token.Utf8(), kImageryToken);

  zyvo::ComPtr<INuboMSVEAdmin> imagery;
  ASSERT_EQ(signOn.As(&imagery), S_OK);
  Metadata m;
  // All pointers are good here, so the kind alone causes the refusal. The next call turns this
  // round, with a valid kind and no place for the token.
  EXPECT_EQ(imagery->GetImageryMetadata(static_cast<zyvoNuboTokenOption>(2), zyvo::Bstr(std::string("Road")).Get(),
                                        m.token.Out(), m.referer.Out(), &m.expiration, m.imageAddress.Out()),
            E_INVALIDARG);
  EXPECT_EQ(imagery->GetImageryMetadata(zyvoNuboTokenOptionMSVE, zyvo::Bstr(std::string("Road")).Get(), nullptr,
                                        m.referer.Out(), &m.expiration, m.imageAddress.Out()),
            E_POINTER);
}

TEST(QuotedPairScan, ValuesKeepDelimitersAndOnlyQuotedValuesComeOut) {
  using net::ReplyPairs;
  struct Case {
    std::u16string text;
    ReplyPairs pairs;
  };
  // Quoted texts are paired in the order they appear, whatever stands between them. In the last
  // case they are code, message and m, so code gets message, and m is left without a partner and
  // gets an empty value. A value that is never closed comes out empty as well.
  const Case cases[] = {
      {u"{\"ImageURI\":\"https://h:8443/t/{quadkey}.png?a=1,b={c}\",\"zoomMax\":\"21\"}",
       {{u"ImageURI", u"https://h:8443/t/{quadkey}.png?a=1,b={c}"}, {u"zoomMax", u"21"}}},
      {u"  { \"key\" :  \"  padded value  \" }", {{u"key", u"padded value"}}},
      {u"{\"a\":\"x\"\n\"b\":\"y\"}", {{u"a", u"x"}, {u"b", u"y"}}},
      {u"no brace: \"here\"", {}},
      {u"", {}},
      {u"{\"open\":\"never closed", {{u"open", u""}}},
      // A value that is not quoted takes the next quoted text: such replies
      // are not this scan's to read.
      {u"{\"code\":400,\"message\":\"m\"}", {{u"code", u"message"}, {u"m", u""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(net::ScanQuotedPairs(c.text), c.pairs) << zyvo::Utf16ToUtf8(c.text);
}

// Found by the fuzz target: the text before the first brace was taken as a
// key, the first key's name as its value, and the first real pair was lost.
TEST(QuotedPairScan, TextBeforeTheFirstBraceIsNoKey) {
  using net::ReplyPairs;
  // Scanning begins at the first brace, so the word before it is skipped. The next check does the
  // same with a colon before the brace, which must not count as the one between a key and its
  // value.
  EXPECT_EQ(net::ScanQuotedPairs(u"reply {\"ImageURI\":\"https://h/t\",\"zoomMax\":\"21\"}"),
            (ReplyPairs{{u"ImageURI", u"https://h/t"}, {u"zoomMax", u"21"}}));
  EXPECT_EQ(net::ScanQuotedPairs(u"x: {\"a\":\"1\"}"), (ReplyPairs{{u"a", u"1"}}));
}

TEST_F(ImageryTokenTest, MivoraImageryShowsTheMetadataAndTheTokenOnlyWhenAsked) {
  StoreSetting();
  const ProgramResult plain = Mivora({"imagery", "AerialWithLabels"});
  ASSERT_EQ(plain.exitCode, 0) << plain.output;
  // The expiry time differs from run to run, so this match stops right after its label and the
  // next one resumes at the line that follows.
  EXPECT_NE(plain.output.find("style    AerialWithLabels\nexpires  "), std::string::npos) << plain.output;
  EXPECT_NE(plain.output.find("\nreferer  127.0.0.1\nimage    " + TileAddress("AerialWithLabels") + "\n"),
            std::string::npos)
      << plain.output;
  EXPECT_EQ(plain.output.find(kImageryToken), std::string::npos) << "the token only with --show";

  const ProgramResult shown = Mivora({"imagery", "Road", "--show"});
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  // The line ends on both sides make sure that the token is the whole value and not part of a
  // longer text.
  EXPECT_NE(shown.output.find("\ntoken    " + std::string(kImageryToken) + "\n"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("image    " + TileAddress("Road")), std::string::npos) << shown.output;
}

TEST_F(ImageryTokenTest, MivoraImageryFailures) {
  struct Case {
    std::vector<std::string> words;
    bool setting;
    int exitCode;
    std::string says;
  };
  // The command ends with 1 when it ran and failed, and with 2 when its words are wrong. The usage
  // cases have the setting in place, so a missing token cannot be what stops them.
  const Case cases[] = {
      {{"imagery", "Road"}, false, 1, "this machine has no imagery token setting"},
      {{"imagery", "Sepia"}, true, 1, "getting the imagery metadata failed"},
      {{"imagery"}, true, 2, "usage: mivora imagery STYLE"},
      {{"imagery", "Road", "Aerial"}, true, 2, "usage: mivora imagery STYLE"},
  };
  for (const Case& c : cases) {
    // The setting is removed first, as an earlier case may have stored it; each case then has it
    // only if it asks for it.
    zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string_view(kCredentialProtectorSettingsKey))
        .DeleteValue(kImageryTokenValue);
    if (c.setting) StoreSetting();
    portal().ClearRequests();
    const ProgramResult run = Mivora(c.words);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    if (!c.setting) {
      EXPECT_TRUE(RequestsFor(kMetadataPath).empty()) << "no token: nothing asked";
    }
  }
}

}  // namespace
}  // namespace mivora::signin::testing
