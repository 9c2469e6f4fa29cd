// URL canonicalisation and cracking, with the buffer sizes the library's
// callers use (2096 and 4096 characters for canonical URLs; 32, 256 and 2048
// for scheme, host and path).
#include <gtest/gtest.h>

#include <string>

#include "internet_test_support.h"

namespace {

using namespace zyvo::testing;

// Outcome of one call: text is filled only on success and error only on failure. length is
// whatever the call left there: the characters without the null on success, the size needed with
// the null when the buffer was too small.
struct Canonical {
  bool ok = false;
  DWORD error = 0;
  DWORD length = 0;
  std::u16string text;
};

// size is both the real buffer size and the size told to the call, in characters. The '#' filling
// makes characters that were counted but never written show up in text.
Canonical Canonicalize(const std::u16string& url, DWORD size) {
  std::u16string buffer(size, u'#');
  Canonical result;
  result.length = size;
  result.ok = InternetCanonicalizeUrl(url.c_str(), buffer.data(), &result.length, 0);
  // Taken by the reported length, not up to the null, so a wrong length spoils the comparison.
  if (result.ok) result.text.assign(buffer.data(), result.length);
  if (!result.ok) result.error = GetLastError();
  return result;
}

TEST(CanonicalizeUrl, Table) {
  struct Case {
    std::u16string url;
    std::u16string canonical;
  };
  // Scheme and host become lower case, while the path keeps its case. An empty path becomes "/",
  // dot segments are resolved in the path but not in the query, and ".." at the root is dropped.
  // Valid escapes stay as written (%2f is not raised to %2F), but a % without two hex digits
  // becomes %25, as in "100%" to "100%25". Other characters are escaped as their UTF-8 bytes, so
  // the euro sign gives %E2%82%AC. The mailto address passes unchanged.
  const Case cases[] = {
      {u"http://portal.example/a/b.bin", u"http://portal.example/a/b.bin"},
      {u"HTTP://Portal.EXAMPLE:8080/Path/File", u"http://portal.example:8080/Path/File"},
      {u"http://portal.example", u"http://portal.example/"},
      {u"http://portal.example?q=1", u"http://portal.example/?q=1"},
      {u"http://h/a b/c d.bin", u"http://h/a%20b/c%20d.bin"},
      {u"http://h/a/./b/../c/", u"http://h/a/c/"},
      {u"http://h/a/b/..", u"http://h/a/"},
      {u"http://h/../../x", u"http://h/x"},
      {u"http://h/folder\\sub\\file.zip", u"http://h/folder/sub/file.zip"},
      {u"http://h/%41%2f?x=%zz&y=100%", u"http://h/%41%2f?x=%25zz&y=100%25"},
      {u"http://h/\u00e9t\u00e9?q=\u20ac", u"http://h/%C3%A9t%C3%A9?q=%E2%82%AC"},
      {u"http://h/<a>{b}|c^d`e\"", u"http://h/%3Ca%3E%7Bb%7D%7Cc%5Ed%60e%22"},
      {u"https://user:pa ss@h/x#frag ment", u"https://user:pa%20ss@h/x#frag%20ment"},
      {u"http://[::1]:8080/x", u"http://[::1]:8080/x"},
      {u"http://h/a?b=c/../d", u"http://h/a?b=c/../d"},
      {u"mailto:someone@example.test", u"mailto:someone@example.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.url));
    const Canonical result = Canonicalize(c.url, 2096);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(zyvo::Utf16ToUtf8(result.text), zyvo::Utf16ToUtf8(c.canonical));
    // A second pass must change nothing: the %25zz made from %zz is now a valid escape and must
    // not grow into %2525zz.
    EXPECT_EQ(Canonicalize(result.text, 2096).text, result.text) << "canonical stays canonical";
  }
}

TEST(CanonicalizeUrl, RefusesWhatIsNoUrl) {
  struct Case {
    const char16_t* url;
    DWORD error;
  };
  // Text without a scheme gets one error, a known scheme with a bad rest the other: no host, a
  // port above 65535, a port that is not all digits, or an IPv6 bracket left open.
  const Case cases[] = {
      {u"", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"portal.example/a", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"/local/path", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"http:///nohost", ERROR_INTERNET_INVALID_URL},
      {u"http://h:99999/", ERROR_INTERNET_INVALID_URL},
      {u"http://h:8a/", ERROR_INTERNET_INVALID_URL},
      {u"http://[::1/", ERROR_INTERNET_INVALID_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.url));
    const Canonical result = Canonicalize(c.url, 2096);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(CanonicalizeUrl, BufferLimitCountsTheNull) {
  const std::u16string prefix = u"http://h/";
  // The prefix has 9 characters, so 2086 are added; 2095 and the null fill 2096 exactly.
  const std::u16string fits = prefix + std::u16string(2095 - prefix.size(), u'a');  // 2095 characters
  const std::u16string tooLong = fits + u"b";                                        // 2096 characters
  const Canonical ok = Canonicalize(fits, 2096);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.length, 2095u);
  const Canonical refused = Canonicalize(tooLong, 2096);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // On failure the length is the size to allocate, so the null is included: 2096 + 1.
  EXPECT_EQ(refused.length, 2097u);
  // Escapes count in the canonical length, not the given one.
  const Canonical escaped = Canonicalize(prefix + std::u16string(800, u' '), 2096);
  EXPECT_FALSE(escaped.ok);
  // 809 characters were given and would fit, but each space becomes the three characters %20: 9 +
  // 2400 + 1 = 2410.
  EXPECT_EQ(escaped.length, prefix.size() + 3 * 800 + 1);
  EXPECT_TRUE(Canonicalize(fits, 4096).ok);
}

// Cracks into buffers of the given sizes (0: the part is not wanted).
struct Cracked {
  bool ok = false;
  DWORD error = 0;
  URL_COMPONENTS parts{};
  // After Crack the pointers in parts lead into these arrays of the same object, so a copied
  // Cracked would still point at the first one's buffers.
  char16_t scheme[32], host[256], user[64], password[64], path[2048], extra[512];
};

// Fills c in place instead of returning it, because c.parts points into c itself. The default
// sizes match the arrays; a caller passing larger ones would let the call write past them.
void Crack(const std::u16string& url, Cracked& c, DWORD hostSize = 256, DWORD pathSize = 2048,
           DWORD extraSize = 0) {
  // Each length field is the buffer size going in and the part's length coming out, so all are set
  // afresh for every call.
  c.parts = URL_COMPONENTS{};
  c.parts.dwStructSize = sizeof c.parts;
  c.parts.lpszScheme = c.scheme;
  c.parts.dwSchemeLength = 32;
  c.parts.lpszHostName = c.host;
  c.parts.dwHostNameLength = hostSize;
  c.parts.lpszUserName = c.user;
  c.parts.dwUserNameLength = 64;
  c.parts.lpszPassword = c.password;
  c.parts.dwPasswordLength = 64;
  c.parts.lpszUrlPath = c.path;
  c.parts.dwUrlPathLength = pathSize;
  c.parts.lpszExtraInfo = c.extra;
  // With size 0 the query and fragment are not split off, even though the pointer is set.
  c.parts.dwExtraInfoLength = extraSize;
  // A URL length of 0 means that the text ends at its null.
  c.ok = InternetCrackUrl(url.c_str(), 0, 0, &c.parts);
  c.error = c.ok ? 0 : GetLastError();
}

// Goes by the counted length because a part may point into the middle of a URL, where no null
// follows it.
std::string Part(const char16_t* text, DWORD length) { return zyvo::Utf16ToUtf8(std::u16string(text, length)); }

TEST(CrackUrl, Table) {
  struct Case {
    std::u16string url;
    bool extraWanted;
    INTERNET_SCHEME kind;
    std::string scheme, host;
    INTERNET_PORT port;
    std::string user, password, path, extra;
  };
  // With extraWanted off, "?f=json" stays at the end of the path; with it on, the path stops
  // before the "?" and the rest, fragment included, goes to extra. The scheme text keeps its case
  // ("HTTP") while nScheme still recognises it. Without a port, http gives 80, https 443 and an
  // unknown scheme 0. An IPv6 host loses its brackets, and a missing path stays empty instead of
  // becoming "/".
  const Case cases[] = {
      {u"http://portal.example/a/b.bin", false, INTERNET_SCHEME_HTTP, "http", "portal.example", 80, "", "",
       "/a/b.bin", ""},
      {u"https://portal.example/api/upload?f=json", false, INTERNET_SCHEME_HTTPS, "https", "portal.example", 443,
       "", "", "/api/upload?f=json", ""},
      {u"https://portal.example/api/upload?f=json#top", true, INTERNET_SCHEME_HTTPS, "https", "portal.example",
       443, "", "", "/api/upload", "?f=json#top"},
      {u"HTTP://u:p@127.0.0.1:8080", false, INTERNET_SCHEME_HTTP, "HTTP", "127.0.0.1", 8080, "u", "p", "", ""},
      {u"http://[::1]:81/x", false, INTERNET_SCHEME_HTTP, "http", "::1", 81, "", "", "/x", ""},
      {u"ftp://files.example/pub", false, INTERNET_SCHEME_UNKNOWN, "ftp", "files.example", 0, "", "", "/pub", ""},
      {u"ftp://files.example:21/pub", false, INTERNET_SCHEME_UNKNOWN, "ftp", "files.example", 21, "", "", "/pub",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.url));
    Cracked cracked;
    Crack(c.url, cracked, 256, 2048, c.extraWanted ? 512 : 0);
    ASSERT_TRUE(cracked.ok) << cracked.error;
    const URL_COMPONENTS& p = cracked.parts;
    EXPECT_EQ(p.nScheme, c.kind);
    EXPECT_EQ(Part(cracked.scheme, p.dwSchemeLength), c.scheme);
    EXPECT_EQ(Part(cracked.host, p.dwHostNameLength), c.host);
    EXPECT_EQ(p.nPort, c.port);
    EXPECT_EQ(Part(cracked.user, p.dwUserNameLength), c.user);
    EXPECT_EQ(Part(cracked.password, p.dwPasswordLength), c.password);
    EXPECT_EQ(Part(cracked.path, p.dwUrlPathLength), c.path);
    // Building the string from the bare pointer stops at the first null, so this fails if the null
    // is missing or misplaced, even for an empty path.
    EXPECT_EQ(std::u16string(cracked.path), zyvo::Utf8ToUtf16(c.path)) << "copied parts end in a null";
    if (c.extraWanted) {
      EXPECT_EQ(Part(cracked.extra, p.dwExtraInfoLength), c.extra);
    }
  }
}

TEST(CrackUrl, BufferLimitsOfTheParts) {
  struct Case {
    const char* name;
    std::size_t hostLength, pathLength;
    bool ok;
  };
  // A buffer of 256 holds a host of 255 and its null; likewise 2048 holds a path of 2047.
  const Case cases[] = {
      {"longest host", 255, 10, true},
      {"host one over", 256, 10, false},
      {"longest path", 10, 2047, true},
      {"path one over", 10, 2048, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slash belongs to the path, so pathLength - 1 letters follow it.
    const std::u16string url =
        u"https://" + std::u16string(c.hostLength, u'h') + u"/" + std::u16string(c.pathLength - 1, u'p');
    Cracked cracked;
    Crack(url, cracked);
    EXPECT_EQ(cracked.ok, c.ok);
    if (c.ok) continue;
    EXPECT_EQ(cracked.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    const bool hostFailed = c.hostLength > 255;
    // Only the part that did not fit is checked: 257 for a host of 256, 2049 for a path of 2048.
    EXPECT_EQ(hostFailed ? cracked.parts.dwHostNameLength : cracked.parts.dwUrlPathLength,
              (hostFailed ? c.hostLength : c.pathLength) + 1)
        << "the length needed, with the null";
  }
  Cracked scheme;
  Crack(u"x" + std::u16string(31, u'y') + u"://h/", scheme);
  EXPECT_FALSE(scheme.ok) << "a 32-character scheme does not fit 32 characters";
}

TEST(CrackUrl, PointersIntoTheUrlWhenNoBufferIsGiven) {
  const std::u16string url = u"https://portal.example:8443/sharing/rest?f=json";
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A null pointer with a length other than 0 asks for a pointer into the URL; the value 1 is no
  // buffer size. url must therefore outlive parts.
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  ASSERT_TRUE(InternetCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) << GetLastError();
  EXPECT_EQ(parts.lpszHostName, url.c_str() + 8);
  EXPECT_EQ(parts.dwHostNameLength, 14u);
  EXPECT_EQ(Part(parts.lpszUrlPath, parts.dwUrlPathLength), "/sharing/rest");
  EXPECT_EQ(Part(parts.lpszExtraInfo, parts.dwExtraInfoLength), "?f=json");
  EXPECT_EQ(parts.lpszScheme, nullptr) << "parts not asked for stay untouched";
  EXPECT_EQ(parts.nPort, 8443);
}

TEST(CrackUrl, RefusesWhatIsNoUrl) {
  struct Case {
    const char16_t* url;
    DWORD error;
  };
  // A port must lie between 1 and 65535, so 0 and 65536 are the nearest values outside on either
  // side.
  const Case cases[] = {
      {u"portal.example", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {u"http://", ERROR_INTERNET_INVALID_URL},
      {u"https://h:0/", ERROR_INTERNET_INVALID_URL},
      {u"https://h:65536/", ERROR_INTERNET_INVALID_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.url));
    Cracked cracked;
    Crack(c.url, cracked);
    EXPECT_FALSE(cracked.ok);
    EXPECT_EQ(cracked.error, c.error);
  }
  URL_COMPONENTS wrongSize{};
  // The structure size is checked before the URL, which is a good one here, so only the size can
  // cause the error.
  wrongSize.dwStructSize = sizeof wrongSize - 4;
  EXPECT_FALSE(InternetCrackUrl(u"http://h/", 0, 0, &wrongSize));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
