// The sign-in key: the remembered name, password and automatic sign-in, the
// token cache with fields that hold the separator, the token lifetime, and
// that no secret reaches a hive file in the clear.
#include "credentials/cache_fields.h"
#include "credentials/credential_protection.h"
#include "signin/stored_sign_in.h"
#include "signin/token_cache.h"
#include "signin_fixture.h"

namespace mivora::signin::testing {
namespace {

// The credential key that protected values are bound to. What is protected under it reads back
// with this same string, so the tests that write protected bytes themselves and the code that
// loads them must share it.
constexpr char16_t kKey[] = u"{E43EB517-FEDE-4595-A285-03831988F02E}";
// Every character that a form, the cache or a shell treats specially.
const std::u16string kTrickyPassword = u"p&a=s%s+w|o\\rd |ü€";

TEST(CacheFields, EveryFieldComesBackAsItWent) {
  // The rows aim at the escaping: empty fields, the separator and the backslash inside a field,
  // and a backslash as the last character, which must not swallow the separator that follows it.
  const std::vector<std::vector<std::u16string>> cases = {
      {u"user", u"pass", u"ref", u"token", u"12"},
      {u"", u"", u"", u"", u""},
      {u"a|b", u"c\\", u"\\|", u"||", u"\\"},
      {kTrickyPassword, u"trailing\\", u"", u"x", u""},
  };
  for (const auto& fields : cases) {
    const std::u16string joined = credentials::JoinCacheFields(fields);
    // The split needs the number of fields, because that number decides where splitting stops.
    EXPECT_EQ(credentials::SplitCacheFields(joined, fields.size()), fields) << zyvo::Utf16ToUtf8(joined);
  }
  // The exact stored form: a backslash goes before a separator or a backslash inside a field, so
  // a|b becomes a\|b and c\d becomes c\\d, while the bare | between them still ends the field.
  EXPECT_EQ(credentials::JoinCacheFields({u"a|b", u"c\\d"}), u"a\\|b|c\\\\d");
  EXPECT_EQ(credentials::SplitCacheFields(u"a|b|c|d", 2), (std::vector<std::u16string>{u"a", u"b|c|d"}))
      << "text past the last field stays in it";
  // A backslash at the very end has nothing to escape and is kept as text. Asking for five fields
  // gives back the one that is there, with no empty ones added.
  EXPECT_EQ(credentials::SplitCacheFields(u"end\\", 5), std::vector<std::u16string>{u"end\\"});
}

class StoredSignInTest : public SignInFixture {};

TEST_F(StoredSignInTest, SavedSettingsLoadBackAsTheFlagsSay) {
  struct Case {
    StoredSignIn saved;
    StoredSignIn loaded;
  };
  // In each row the flags are remember name, remember password and automatic. The last row loads
  // with remember password off, since the password comes back empty, yet stays automatic, since
  // the stored value can be read.
  const Case cases[] = {
      {{u"ann", kTrickyPassword, true, true, true}, {u"ann", kTrickyPassword, true, true, true}},
      {{u"ann", u"secret", true, false, false}, {u"ann", u"", true, false, false}},
      // No name stored: nothing else is read, the password neither.
      {{u"ann", u"secret", false, true, true}, {u"", u"", false, false, false}},
      // An empty remembered password is stored as an empty value.
      {{u"ann", u"", true, true, true}, {u"ann", u"", true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.saved.userName + u"/" + c.saved.password));
    // A name is put there first, so that the row without a remembered name shows the save deleting
    // an old value and not merely writing none.
    Key().WriteString(credentials::kUsernameValue, u"someone before");
    SaveStoredSignIn(kKey, c.saved);
    const StoredSignIn loaded = LoadStoredSignIn(kKey);
    EXPECT_EQ(loaded.userName, c.loaded.userName);
    EXPECT_EQ(loaded.password, c.loaded.password);
    EXPECT_EQ(loaded.rememberName, c.loaded.rememberName);
    EXPECT_EQ(loaded.rememberPassword, c.loaded.rememberPassword);
    EXPECT_EQ(loaded.automatic, c.loaded.automatic);
    // The automatic flag is written as given even when no name is kept: the third row stores 1,
    // and it is the load that turns it into false.
    EXPECT_EQ(Key().ReadDword(credentials::kAutoSignValue), c.saved.automatic ? 1u : 0u);
    EXPECT_EQ(Key().ReadString(credentials::kUsernameValue).has_value(), c.saved.rememberName)
        << "a cleared remember name deletes the stored name";
  }
  // Saved again because the last row left an empty password behind, and the checks below need a
  // real one.
  SaveStoredSignIn(kKey, {u"ann", kTrickyPassword, true, true, true});
  const auto stored = Key().ReadBinary(credentials::kPasswordValue);
  ASSERT_TRUE(stored);
  EXPECT_EQ(credentials::UnprotectText(kKey, *stored), kTrickyPassword);
  EXPECT_FALSE(credentials::UnprotectText(u"{another key}", *stored)) << "bound to the credential key";
  EXPECT_FALSE(ProfileFilesHold(kTrickyPassword));
}

TEST_F(StoredSignInTest, AutomaticSignInNeedsAReadablePasswordAndExactlyOne) {
  struct Case {
    const char* name;
    std::optional<std::vector<BYTE>> password;  // nothing: no value
    DWORD autoSign;
    bool automatic;
    std::u16string loadedPassword;
  };
  // One valid value serves several rows. Its size also shapes the damaged one, which therefore
  // fails for its content and not for its length.
  const std::vector<BYTE> good = *credentials::ProtectText(kKey, u"pw");
  const Case cases[] = {
      {"no password value", std::nullopt, 1, false, u""},
      {"damaged password", std::vector<BYTE>(good.size(), 7), 1, false, u""},
      {"AutoSign 2", good, 2, false, u"pw"},
      {"AutoSign 1", good, 1, true, u"pw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zyvo::RegKey key = Key();
    key.WriteString(credentials::kUsernameValue, u"bob");
    // The delete comes before the optional write, so that a row without a password means no value
    // at all, whatever the row before it stored.
    key.DeleteValue(credentials::kPasswordValue);
    if (c.password) key.WriteBinary(credentials::kPasswordValue, *c.password);
    key.WriteDword(credentials::kAutoSignValue, c.autoSign);
    const StoredSignIn loaded = LoadStoredSignIn(kKey);
    EXPECT_EQ(loaded.userName, u"bob") << "the name is returned whatever follows";
    EXPECT_EQ(loaded.password, c.loadedPassword);
    // Remember password is not a stored flag of its own here: it follows from whether a password
    // that is not empty could be loaded.
    EXPECT_EQ(loaded.rememberPassword, !c.loadedPassword.empty());
    EXPECT_EQ(loaded.automatic, c.automatic);
  }
}

TEST_F(StoredSignInTest, TokenCacheRoundTripsAndGoesWithTheToken) {
  // Separators and backslashes sit in four of the fields, so the round trip fails if the cache is
  // joined or split without escaping.
  const TokenSession saved{u"user|name", kTrickyPassword, u"http://ref/|x", u"tok\\en", 1900000000};
  SaveTokenCache(kKey, saved);
  TokenSession loaded;
  LoadTokenCache(kKey, loaded);
  EXPECT_EQ(loaded.userName, saved.userName);
  EXPECT_EQ(loaded.password, saved.password);
  EXPECT_EQ(loaded.referer, saved.referer);
  EXPECT_EQ(loaded.token, saved.token);
  EXPECT_EQ(loaded.expiration, saved.expiration);
  EXPECT_FALSE(ProfileFilesHold(kTrickyPassword));
  EXPECT_FALSE(ProfileFilesHold(u"tok\\en"));

  // Only fields that are not empty replace what the session has.
  struct Case {
    std::u16string plain;
    std::u16string userName;
    LONG expiration;
  };
  // The plain text holds name, password, referer, token and expiration. "|||tok|" has an empty
  // name and expiration, so "kept" and 5 stay. "12x" is not a whole number and leaves 5 as well,
  // while "-3" is one and is taken.
  for (const Case& c : {Case{u"|||tok|", u"kept", 5}, Case{u"new|||tok|12x", u"new", 5},
                        Case{u"new|||tok|-3", u"new", -3}}) {
    Key().WriteBinary(credentials::kCacheValue, *credentials::ProtectText(kKey, c.plain));
    TokenSession session{u"kept", u"", u"", u"", 5};
    LoadTokenCache(kKey, session);
    EXPECT_EQ(session.userName, c.userName);
    EXPECT_EQ(session.token, u"tok");
    EXPECT_EQ(session.expiration, c.expiration);
  }

  Key().WriteBinary(credentials::kCacheValue, {1, 2, 3});
  TokenSession untouched{u"a", u"", u"", u"", 0};
  LoadTokenCache(kKey, untouched);
  EXPECT_EQ(untouched.userName, u"a") << "a cache that cannot be unprotected gives nothing";

  // The unreadable cache written above is still there, so this save has to delete it; writing
  // nothing would not be enough.
  SaveTokenCache(kKey, TokenSession{u"user", u"pw", u"ref", u"", 99});
  EXPECT_FALSE(Key().ReadBinary(credentials::kCacheValue)) << "no token: no cache";
}

// Each value is read up to its limit: "Username" 1024 characters, "Password"
// 128 bytes, "Cache" 1024 bytes; a longer value counts as unreadable.
TEST_F(StoredSignInTest, ValuesLongerThanTheirLimitsAreUnreadable) {
  // What protection adds to an empty text. The sizes below rely on each plain ASCII character
  // adding one byte to that.
  const std::size_t overhead = credentials::ProtectText(kKey, u"")->size();
  struct Case {
    const char* name;
    std::size_t nameChars, passwordBytes;
    bool nameRead, passwordRead;
  };
  // A name of 1025 characters makes the password unread too, although its 20 characters are well
  // within the limit, because the load stops when there is no name.
  const Case cases[] = {
      {"longest name", 1024, 20 + overhead, true, true},
      {"name too long", 1025, 20 + overhead, false, false},
      {"longest password", 3, 128, true, true},
      {"password too long", 3, 129, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string name(c.nameChars, u'n'), password(c.passwordBytes - overhead, u'p');
    const std::vector<BYTE> protectedPassword = *credentials::ProtectText(kKey, password);
    // Guards the size arithmetic: if protection grew the text differently, the rows would no
    // longer sit exactly on the limit and one past it.
    ASSERT_EQ(protectedPassword.size(), c.passwordBytes);
    zyvo::RegKey key = Key();
    key.WriteString(credentials::kUsernameValue, name);
    key.WriteBinary(credentials::kPasswordValue, protectedPassword);
    key.WriteDword(credentials::kAutoSignValue, 1);
    const StoredSignIn loaded = LoadStoredSignIn(kKey);
    EXPECT_EQ(loaded.userName, c.nameRead ? name : u"");
    EXPECT_EQ(loaded.password, c.passwordRead ? password : u"");
    EXPECT_EQ(loaded.automatic, c.passwordRead);
  }
  for (const std::size_t cacheBytes : {std::size_t{1024}, std::size_t{1025}}) {
    SCOPED_TRACE(cacheBytes);
    // The 22 characters are the fixed parts, 11 in "ann|pw|ref|" and 11 in "|1900000000". The
    // token fills up the rest, so the protected cache comes to exactly 1024 or 1025 bytes.
    const std::u16string plain = u"ann|pw|ref|" + std::u16string(cacheBytes - overhead - 22, u't') + u"|1900000000";
    const std::vector<BYTE> cache = *credentials::ProtectText(kKey, plain);
    ASSERT_EQ(cache.size(), cacheBytes);
    Key().WriteBinary(credentials::kCacheValue, cache);
    TokenSession session;
    LoadTokenCache(kKey, session);
    // One byte too many loses the whole cache, not just its end, so the name goes missing along
    // with the token.
    EXPECT_EQ(session.token.empty(), cacheBytes > 1024);
    EXPECT_EQ(session.userName.empty(), cacheBytes > 1024);
  }
}

TEST_F(StoredSignInTest, TokenTimeIsADwordOrSevenHundredTwenty) {
  EXPECT_EQ(TokenTimeMinutes(), 720u);
  Key().WriteDword(credentials::kTokenTimeValue, 60);
  EXPECT_EQ(TokenTimeMinutes(), 60u);
  // The string replaces the number under the same value name. Its text is not parsed, so the
  // default comes back.
  Key().WriteString(credentials::kTokenTimeValue, u"60");
  EXPECT_EQ(TokenTimeMinutes(), 720u);
}

}  // namespace
}  // namespace mivora::signin::testing
