// The host argument of Ping and TraceRoute: web addresses cut to their host.
#include <gtest/gtest.h>

#include "conntest/host_argument.h"
#include "runtime/utf.h"

namespace mivora::conntest {
namespace {

TEST(StripToHostName, KeepsTheHostOfAWebAddress) {
  struct Case {
    std::u16string text, expected;
  };
  const Case cases[] = {
      {u"portal.example", u"portal.example"},
      {u"http://portal.example/ping/here", u"portal.example"},
      {u"HTTPS://Portal.Example/a", u"Portal.Example"},
      {u"hTtP://10.0.0.1", u"10.0.0.1"},
      {u"portal.example:8080/x", u"portal.example"},  // ICMP has no ports
      {u"http://127.0.0.1:41234/ping.txt", u"127.0.0.1"},
      {u"portal.example:http", u"portal.example:http"},  // no port: left to fail resolving
      {u"portal.example:", u"portal.example:"},
      {u":80", u":80"},
      {u"host/", u"host"},
      {u"/rooted", u"/rooted"},  // a slash at the first position is no cut
      {u"http:/one-slash", u"http:"},
      {u"ftp://portal.example/x", u"ftp:"},
      {u"https://", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripToHostName(c.text), c.expected) << zyvo::Utf16ToUtf8(c.text);
}

TEST(ArgumentOrServiceUri, AGivenArgumentIsTrimmed) {
  EXPECT_EQ(ArgumentOrServiceUri(u" \t127.0.0.1\r\n", net::kUriPingTest), u"127.0.0.1");
  EXPECT_EQ(ArgumentOrServiceUri(u"  ", net::kUriPingTest), u"") << "blank is given, not empty";
}

}  // namespace
}  // namespace mivora::conntest
