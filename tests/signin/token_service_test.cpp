// NuboSignOn against the emulator's token service: the token request on the
// wire, the portal's refusals and bad replies, the session across objects
// and processes, sign-out, the stored settings through the admin interface,
// and the sign-in that needs a user while no dialog can be shown.
#include <ctime>
#include <regex>

#include "clock/test_clock.h"
#include "credentials/credential_protection.h"
#include "registry/reg_key.h"
#include "signin/token_cache.h"
#include "token_service_fixture.h"
#include "zyvo/clock.h"

namespace mivora::signin::testing {
namespace {

using namespace std::chrono_literals;

// Set up while the program's globals are initialised, which is before the tests run. GoogleTest
// takes ownership of the environment and deletes it, so nothing here may; the pointer exists to
// make the call happen.
const auto* const kSharedPortal = ::testing::AddGlobalTestEnvironment(new SharedPortal);

class TokenServiceTest : public TokenServiceFixture {};

TEST_F(TokenServiceTest, CredentialsGoToTheSecureAddressAsAFormInOrder) {
  struct Case {
    std::optional<DWORD> tokenTime;
    std::string expirationField;
  };
  // The row without a "Token Time" value must come first, because the 60 written by the second row
  // stays in the key.
  for (const Case& c : {Case{std::nullopt, "720"}, Case{60, "60"}}) {
    SCOPED_TRACE(c.expirationField);
    // Ends the session that the previous row left in the cache. Without this the second sign-in
    // could be served from there and send no form. The requests are cleared afterwards, so that
    // the count below covers this sign-in alone.
    NewSignOn()->SignOut(zyvoNuboTokenOptionNubo);
    portal().ClearRequests();
    if (c.tokenTime) Key().WriteDword(u"Token Time", *c.tokenTime);
    const auto signOn = NewSignOn();
    // Taken before the request, while the upper bound below reads the clock after it, so the time
    // the request takes cannot fail the test. For 60 minutes the expiration lies 3600 seconds
    // after some moment between the two.
    const std::time_t before = std::time(nullptr);
    const Answer a = SignIn(signOn.Get(), "ann", kAnnPassword);
    ASSERT_EQ(a.hr, S_OK) << a.message.Utf8();
    EXPECT_FALSE(a.token.Empty());
    EXPECT_TRUE(a.message.Empty());
    // The emulator dates the token by its own (real) clock.
    const long minutes = std::stol(c.expirationField);
    EXPECT_GE(a.expiration, before + minutes * 60);
    EXPECT_LE(a.expiration, std::time(nullptr) + minutes * 60);

    const auto requests = portal().Requests();
    // One sign-in makes two requests in a fixed order: a probe with an empty body, then the form
    // with the credentials.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "") << "the proxy probe";
    const auto& form = requests[1];
    EXPECT_EQ(form.listener, zyvo::portal::Listener::Https);
    EXPECT_EQ(form.target, "/sharing/generateToken?f=json");
    EXPECT_EQ(form.Header("User-Agent"), "Mivora Single Signon");
    const std::string referer = a.referer.Utf8();
    // The referer is a fixed address followed by a GUID in upper case. The caller must get the
    // same one that went out in the header and in the form, so the checks below compare against
    // the returned value and not a constant.
    EXPECT_TRUE(std::regex_match(referer, std::regex("http://www\\.mivora\\.example/Nubo/[0-9A-F]{8}-[0-9A-F]{4}-"
                                                     "[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << referer;
    EXPECT_EQ(form.Header("Referer"), referer);
    // The password is escaped byte by byte as UTF-8: a space becomes %20 and not a plus sign, ü
    // becomes %C3%BC and € becomes %E2%82%AC. The referer goes in as it is, colon and slashes
    // included.
    EXPECT_EQ(form.body, "username=ann&password=p%26a%3Ds%25s%2Bw%7Co%5Crd%20%7C%C3%BC%E2%82%AC&expiration=" +
                             c.expirationField + "&client=referer&referer=" + referer + "&f=json");
  }
}

TEST_F(TokenServiceTest, RefusalsAndBadRepliesFailWithTheirMessage) {
  const std::string unable = "Unable to connect to Mivora Online.";
  const std::string unreadableExpiry =
      "Error signing on to Mivora Online.\r\n\r\nMessage\t: The portal gave a token with an expiry time that cannot "
      "be read.";
  struct Case {
    std::string name;
    std::optional<std::string> reply;  // nothing: the real service
    std::string password;
    std::string message;
  };
  // The expiry with twenty nines is larger than 9223372036854775807, the largest signed 64-bit
  // number. The last row is well-formed JSON with a usable token, but its padding alone is 1048576
  // characters, so the text around it takes the reply past 1 MiB.
  const Case cases[] = {
      {"wrong password", std::nullopt, "wrong&secret",
       "Error signing on to Mivora Online.\r\n\r\nMessage\t: Unable to generate token.\r\nDetails\t: Invalid "
       "username or password."},
      {"error without texts", "{\"error\":{\"code\":500}}", "x",
       "Error signing on to Mivora Online.\r\n\r\nMessage\t: Unknown reason"},
      {"not JSON", "<html>portal down</html>", "x", unable},
      {"empty", "", "x", unable},
      {"token without expires", "{\"token\":\"t1\"}", "x", unable},
      {"expires not a number", "{\"token\":\"t1\",\"expires\":\"soon\"}", "x", unreadableExpiry},
      {"expires past 64 bits", "{\"token\":\"t1\",\"expires\":99999999999999999999}", "x", unreadableExpiry},
      {"reply over 1 MiB", "{\"token\":\"t1\",\"expires\":99999999999999,\"pad\":\"" + std::string(1 << 20, 'p') + "\"}",
       "x", unable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A forced reply stays in place until it is replaced or cleared, so a row that wants the real
    // service has to clear it.
    if (c.reply) ForceTokenReply(*c.reply);
    else portal().ClearFaults();
    const auto signOn = NewSignOn();
    const Answer a = SignIn(signOn.Get(), "ann", c.password);
    // A refusal with a message is E_FAIL. A sign-in that ends as a cancelled dialog gives S_FALSE
    // instead, and with no message.
    EXPECT_EQ(a.hr, E_FAIL);
    EXPECT_EQ(a.message.Utf8(), c.message);
    EXPECT_TRUE(a.token.Empty());
    EXPECT_FALSE(Key().ReadBinary(u"Cache")) << "nothing to cache";
  }

  // Secure addresses that give no token, each read by a new process (the
  // addresses are read once per process): nobody there, and plain http to
  // an address not written as a loopback one ("127.1" reaches the emulator
  // all the same, so it would see what is sent). Plain http on loopback is
  // allowed.
  portal().ClearFaults();
  struct Place {
    std::string name, secure;
    int exitCode;
  };
  // The first two places must fail without a request. The third differs from the second in how the
  // loopback address is written, and must succeed, which shows that plain http as such is not what
  // is refused.
  const Place places[] = {
      {"nobody there", "https://127.0.0.1:1/", 1},
      {"plain http beyond loopback", "http://127.1:" + std::to_string(portal().HttpPort()) + "/", 1},
      {"plain http on loopback", portal().HttpUrl() + "/", 0},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    const std::string list = profile.Path("tmp/secure.xml");
    std::ofstream(list) << "<MivoraOnlineURIList><Base>" << portal().HttpUrl() << "/</Base><Secure>" << p.secure
                        << "</Secure></MivoraOnlineURIList>";
    // Replaces the list that the fixture named. This process may have read its addresses already,
    // so the change matters for the program started below, which reads them afresh.
    Key().WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(list));
    portal().ClearRequests();
    // The password goes in through standard input, ended by a line break, so it does not appear
    // among the program's arguments.
    const zyvo::testing::ProgramResult run = zyvo::testing::RunProgram(
        zyvo::testing::BuildProgram("mivora"), {"signin", "--user", "ann", "--password-stdin"}, kAnnPassword + "\n");
    EXPECT_EQ(run.exitCode, p.exitCode) << run.output;
    EXPECT_EQ(run.output.find("p&a=s"), std::string::npos) << "the password is never shown";
    if (p.exitCode != 0) {
      EXPECT_NE(run.output.find(unable), std::string::npos) << run.output;
      // Not even the probe may arrive. The list's base address still points to the emulator, so a
      // stray request there would be seen.
      EXPECT_TRUE(portal().Requests().empty()) << "nothing is sent";
    }
  }
}

TEST_F(TokenServiceTest, ExpiresIsInMillisecondsAndAnExpiredTokenEndsTheSession) {
  // A real token answer with an expiry of 999 ms. Dividing by 1000 drops the remainder and gives
  // second 0, long past on the wall clock.
  ForceTokenReply("{\"token\":\"t999\",\"expires\":999,\"ssl\":true}");
  const auto signOn = NewSignOn();
  const Answer a = SignIn(signOn.Get(), "demo", "demo-password");
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.token.Utf8(), "t999");
  EXPECT_EQ(a.expiration, 0) << "999 ms is 0 s";

  zyvo::Bstr token, referer, user, password;
  LONG expiration = 0;
  // The sign-in itself handed the token out with S_OK, but the first look at the session finds it
  // expired. The signed-in user goes with the session, so asking for the name and password fails
  // as well.
  EXPECT_EQ(signOn->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration), E_FAIL);
  EXPECT_EQ(AdminOf(signOn.Get())->GetSignedInUser(zyvoNuboTokenOptionNubo, user.InOut(), password.InOut()), E_FAIL);

  // An expiry past January 2038 is the largest 32-bit time: the token is valid.
  ForceTokenReply("{\"token\":\"t2100\",\"expires\":4102444800000}");
  const auto late = NewSignOn();
  const Answer until2100 = SignIn(late.Get(), "demo", "demo-password");
  ASSERT_EQ(until2100.hr, S_OK);
  // 4102444800000 ms is 4102444800 s, which does not fit a LONG. It is held at 2147483647; a plain
  // cast would give a negative number and the token would count as expired.
  EXPECT_EQ(until2100.expiration, 2147483647);
  EXPECT_EQ(late->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration), S_OK);
  EXPECT_EQ(token.Utf8(), "t2100");

  // A cached session whose time is past: dropped at its first test, the
  // automatic sign-in choice kept.
  Key().WriteDword(u"AutoSign", 1);
  // Written straight to the cache with an expiry five seconds ago, which saves waiting for a real
  // token to run out.
  SaveTokenCache(u"{E43EB517-FEDE-4595-A285-03831988F02E}",
                 TokenSession{u"demo", u"demo-password", u"ref", u"old", static_cast<LONG>(ZyvoWallClockSeconds() - 5)});
  // A new object is needed, because it has no session of its own and must take the one in the
  // cache.
  const auto later = NewSignOn();
  EXPECT_EQ(later->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration), E_FAIL);
  EXPECT_FALSE(Key().ReadBinary(u"Cache"));
  // This is where expiry differs from SignOut, which sets the value to 0. Were it cleared here
  // too, automatic sign-in would stop working after the first expired token.
  EXPECT_EQ(Key().ReadDword(u"AutoSign"), 1u);
}

TEST_F(TokenServiceTest, ASessionLastsThroughTheSecondOfItsExpiryOnTheWallClock) {
  // Stands before the first reading of the wall clock, so that the start time and the expiry are
  // measured on the clock that the test moves.
  zyvo::clock::TestClock clock;
  const LONGLONG now = ZyvoWallClockSeconds();
  ForceTokenReply("{\"token\":\"t600\",\"expires\":" + std::to_string((now + 600) * 1000) + ",\"ssl\":true}");
  const auto signOn = NewSignOn();
  const Answer a = SignIn(signOn.Get(), "demo", "demo-password");
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.expiration, now + 600);

  zyvo::Bstr token, referer;
  LONG expiration = 0;
  // The clock now stands exactly on the expiry, now + 600, and the token must still be given out.
  // One second more, at now + 601, ends the session, so the comparison has to include the expiry
  // second itself.
  clock.Advance(600s);
  EXPECT_EQ(signOn->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration), S_OK);
  EXPECT_EQ(token.Utf8(), "t600");
  clock.Advance(1s);
  EXPECT_EQ(signOn->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration), E_FAIL)
      << "past its expiry the session ends";
  // The failed call above also removes the stored copy, so a new object cannot pick the expired
  // session up again.
  EXPECT_FALSE(Key().ReadBinary(u"Cache"));
}

TEST_F(TokenServiceTest, TheSessionCarriesOverToNewObjectsAndProcessesWithoutTheNetwork) {
  const auto first = NewSignOn();
  const Answer signedIn = SignIn(first.Get(), "ann", kAnnPassword);
  ASSERT_EQ(signedIn.hr, S_OK) << signedIn.message.Utf8();
  // The password and token were both just cached, so this looks for them in the files while they
  // are stored, before anything could have removed them.
  EXPECT_FALSE(ProfileFilesHold(zyvo::Utf8ToUtf16(kAnnPassword)));
  EXPECT_FALSE(ProfileFilesHold(std::u16string(signedIn.token.View())));
  // From here on, a recorded request means that a reader of the cached session went to the
  // network.
  portal().ClearRequests();

  const auto second = NewSignOn();
  const Answer cached = GetToken(second.Get());
  EXPECT_EQ(cached.hr, S_OK);
  // Token, referer and expiration must come back as one set: the referer was sent with the request
  // for this token, so a newly made one would not match it.
  EXPECT_EQ(cached.token.View(), signedIn.token.View());
  EXPECT_EQ(cached.referer.View(), signedIn.referer.View());
  EXPECT_EQ(cached.expiration, signedIn.expiration);
  zyvo::Bstr user, password;
  ASSERT_EQ(AdminOf(second.Get())->GetSignedInUser(zyvoNuboTokenOptionNubo, user.InOut(), password.InOut()), S_OK);
  EXPECT_EQ(user.Utf8(), "ann");
  EXPECT_EQ(password.Utf8(), kAnnPassword);

  // The same session as seen by another process, which shares nothing with this one but the
  // profile.
  const zyvo::testing::ProgramResult shown =
      zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"token", "--show"});
  EXPECT_EQ(shown.exitCode, 0) << shown.output;
  EXPECT_NE(shown.output.find("ann"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find(signedIn.token.Utf8()), std::string::npos) << shown.output;
  const zyvo::testing::ProgramResult hidden =
      zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"token"});
  EXPECT_EQ(hidden.exitCode, 0) << hidden.output;
  EXPECT_EQ(hidden.output.find(signedIn.token.Utf8()), std::string::npos) << "the token only with --show";
  EXPECT_TRUE(portal().Requests().empty()) << "a valid cached token needs no network";

  // Another user: signed out first, then a new token for that user.
  const Answer other = SignIn(second.Get(), "demo", "demo-password");
  ASSERT_EQ(other.hr, S_OK);
  EXPECT_NE(other.token.View(), signedIn.token.View());
  // The requests were cleared after ann's sign-in, so the single form counted here is the one for
  // demo.
  ASSERT_EQ(TokenRequests().size(), 1u);
  EXPECT_TRUE(TokenRequests()[0].body.starts_with("username=demo&"));
}

// A token that an object still holds, handed out after another process
// signed out, is cached again: a new process sees the same session.
TEST_F(TokenServiceTest, HandingOutAHeldTokenCachesItAgain) {
  // Both calls can hand out a held token by their own route, so each must put it back into the
  // cache.
  for (const bool withCredentials : {false, true}) {
    SCOPED_TRACE(withCredentials ? "GetTokenWithCredentials" : "GetToken");
    const auto signOn = NewSignOn();
    const Answer signedIn = SignIn(signOn.Get(), "demo", "demo-password");
    ASSERT_EQ(signedIn.hr, S_OK);
    const auto mivora = zyvo::testing::BuildProgram("mivora");
    // Signing out in another process deletes the cache but cannot reach the token that signOn
    // holds in memory. The check after it makes sure that the cache found later was written by the
    // next call.
    ASSERT_EQ(zyvo::testing::RunProgram(mivora, {"signout"}).exitCode, 0);
    ASSERT_FALSE(Key().ReadBinary(u"Cache"));
    portal().ClearRequests();

    const Answer again = withCredentials ? SignIn(signOn.Get(), "demo", "demo-password") : GetToken(signOn.Get());
    EXPECT_EQ(again.hr, S_OK);
    EXPECT_EQ(again.token.View(), signedIn.token.View());
    EXPECT_TRUE(TokenRequests().empty()) << "the held token serves";
    // A further process can know the session just from the cache, so its success proves that the
    // token was written again.
    const zyvo::testing::ProgramResult token = zyvo::testing::RunProgram(mivora, {"token"});
    EXPECT_EQ(token.exitCode, 0) << token.output;
    EXPECT_NE(token.output.find("user     demo"), std::string::npos) << token.output;
  }
}

TEST_F(TokenServiceTest, SignOutRemovesTheCacheAndAutomaticSignIn) {
  const auto signOn = NewSignOn();
  // Gives the sign-out something to remove: this switches automatic sign-in on, and the sign-in
  // after it fills the cache.
  StoreAutomaticSignIn(signOn.Get(), "demo", "demo-password");
  ASSERT_EQ(SignIn(signOn.Get(), "demo", "demo-password").hr, S_OK);
  ASSERT_TRUE(Key().ReadBinary(u"Cache"));

  // A known option that is not supported here and a number outside the options are refused alike.
  // The sign-out that counts comes after them.
  EXPECT_EQ(signOn->SignOut(zyvoNuboTokenOptionMSVE), E_INVALIDARG);
  EXPECT_EQ(signOn->SignOut(static_cast<zyvoNuboTokenOption>(2)), E_INVALIDARG);
  Answer a;
  EXPECT_EQ(signOn->GetToken(0, static_cast<zyvoNuboTokenOption>(2), a.token.InOut(), a.referer.InOut(),
                             &a.expiration, a.message.InOut()),
            E_INVALIDARG);
  EXPECT_EQ(signOn->SignOut(zyvoNuboTokenOptionNubo), S_OK);
  EXPECT_FALSE(Key().ReadBinary(u"Cache"));
  // The value must exist and be 0: a missing one would read as no number and fail the comparison.
  EXPECT_EQ(Key().ReadDword(u"AutoSign"), 0u);
  zyvo::Bstr token, referer;
  LONG expiration = 0;
  // The object's own session is gone as well, not just the stored copy.
  EXPECT_EQ(signOn->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration), E_FAIL);
}

TEST_F(TokenServiceTest, GetTokenSignsInAutomaticallyOrEndsAsACancelledDialog) {
  struct Case {
    std::string name;
    bool stored;
    std::string storedPassword;
    HRESULT hr;
    std::size_t tokenRequests;
  };
  // With no dialog to show, S_FALSE stands for a cancel. The request count tells the two such rows
  // apart: with nothing stored no form is sent, while a stale password is tried once, refused, and
  // not tried again.
  const Case cases[] = {
      {"nothing stored", false, "", S_FALSE, 0},
      {"automatic sign-in", true, "demo-password", S_OK, 1},
      {"stored password refused", true, "stale", S_FALSE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears both the session and the automatic sign-in of the row before, either of which could
    // answer this row's call.
    NewSignOn()->SignOut(zyvoNuboTokenOptionNubo);
    if (c.stored) StoreAutomaticSignIn(NewSignOn().Get(), "demo", c.storedPassword);
    portal().ClearRequests();
    const auto signOn = NewSignOn();
    Answer a;
    // Filled in beforehand to tell an untouched result from an emptied one. After a cancel the
    // token must still be "kept", while the message must be empty in each row, even when the
    // portal refused the password.
    a.token = zyvo::Bstr(std::string("kept"));
    a.message = zyvo::Bstr(std::string("old"));
    a.hr = signOn->GetToken(0, zyvoNuboTokenOptionNubo, a.token.InOut(), a.referer.InOut(), &a.expiration,
                            a.message.InOut());
    EXPECT_EQ(a.hr, c.hr);
    EXPECT_TRUE(a.message.Empty()) << a.message.Utf8();
    EXPECT_EQ(TokenRequests().size(), c.tokenRequests);
    if (c.hr == S_OK) {
      EXPECT_NE(a.token.Utf8(), "kept");
    } else {
      EXPECT_EQ(a.token.Utf8(), "kept") << "a cancel leaves the token as it was";
    }
  }

  // An expired session ends without switching automatic sign-in off, so
  // the stored choice signs in again at once.
  StoreAutomaticSignIn(NewSignOn().Get(), "demo", "demo-password");
  // The expired session is cached after the settings are stored, so the next object finds both and
  // has to get past the first to use the second.
  SaveTokenCache(u"{E43EB517-FEDE-4595-A285-03831988F02E}",
                 TokenSession{u"demo", u"demo-password", u"ref", u"old", static_cast<LONG>(std::time(nullptr) - 5)});
  const Answer renewed = GetToken(NewSignOn().Get());
  EXPECT_EQ(renewed.hr, S_OK);
  EXPECT_NE(renewed.token.Utf8(), "old");
  // Still on after the renewal, so the next expiry can be handled in the same way.
  EXPECT_EQ(Key().ReadDword(u"AutoSign"), 1u);
}

TEST_F(TokenServiceTest, StoredSignInThroughTheAdminInterface) {
  // The temporary sign-on pointer is released at the end of this line; the admin interface holds
  // its own reference and keeps the object alive.
  const auto admin = AdminOf(NewSignOn().Get());
  EXPECT_EQ(admin->SetStoredSignIn(zyvoNuboTokenOptionMSVE, nullptr, nullptr, VARIANT_TRUE, VARIANT_TRUE,
                                   VARIANT_TRUE),
            E_INVALIDARG);
  // Only -1 counts as true.
  ASSERT_EQ(admin->SetStoredSignIn(zyvoNuboTokenOptionNubo, zyvo::Bstr(std::string("ann")).Get(),
                                   zyvo::Bstr(kAnnPassword).Get(), VARIANT_TRUE, VARIANT_TRUE, 1),
            S_OK);
  zyvo::Bstr user, password;
  // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, so a flag that the call failed to write would
  // show up below.
  VARIANT_BOOL name = 5, remember = 5, automatic = 5;
  ASSERT_EQ(admin->GetStoredSignIn(zyvoNuboTokenOptionNubo, user.InOut(), password.InOut(), &name, &remember,
                                   &automatic),
            S_OK);
  EXPECT_EQ(user.Utf8(), "ann");
  EXPECT_EQ(password.Utf8(), kAnnPassword);
  EXPECT_EQ(name, VARIANT_TRUE);
  EXPECT_EQ(remember, VARIANT_TRUE);
  // The 1 passed above for automatic was stored as off. VARIANT_TRUE is -1, and a caller that
  // passes a C++ true gets this result.
  EXPECT_EQ(automatic, VARIANT_FALSE);
  EXPECT_FALSE(ProfileFilesHold(zyvo::Utf8ToUtf16(kAnnPassword)));

  zyvo::Bstr untouched(std::string("untouched"));
  name = remember = automatic = 5;
  // On a refused option the outputs are treated differently: the three flags are set to 0, while
  // the name keeps its text.
  EXPECT_EQ(admin->GetStoredSignIn(zyvoNuboTokenOptionMSVE, untouched.InOut(), password.InOut(), &name, &remember,
                                   &automatic),
            E_INVALIDARG);
  EXPECT_EQ(untouched.Utf8(), "untouched");
  EXPECT_EQ(name, 0);
  EXPECT_EQ(remember, 0);
  EXPECT_EQ(automatic, 0);
}

}  // namespace
}  // namespace mivora::signin::testing
