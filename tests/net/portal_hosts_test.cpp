// Which hosts count as the portal's, and so may be sent the user's token.
#include <gtest/gtest.h>

#include "net/portal_hosts.h"
#include "runtime/utf.h"

namespace mivora::net {
namespace {

TEST(PortalHosts, NamedHostsAndTheBaseHostsDomainOnly) {
  // Entries come as full addresses, with port and path, or as a bare host. The two empty ones must
  // not make the empty host match.
  const std::vector<std::u16string> named = {u"http://www.Example.org/",      u"https://secure.example.org/",
                                             u"http://updates.other.net/u/", u"127.0.0.1",
                                             u"http://10.0.0.5:8080/s.bin",  u"",
                                             u""};
  // A numeric base matches only itself: 1.127.0.0.1 ends in ".127.0.0.1" and still has to fail.
  const std::vector<std::u16string> ipBase = {u"http://127.0.0.1:8080/", u"https://127.0.0.1:8443/"};
  // With no label to spare, the base host is its own domain: maps.example.org passes, but
  // other.org must not pass through a shared "org".
  const std::vector<std::u16string> shortBase = {u"http://example.org/"};
  struct Case {
    const std::vector<std::u16string>* list;
    const char16_t* host;
    bool portal;
  };
  const Case cases[] = {
      {&named, u"www.example.org", true},     {&named, u"WWW.EXAMPLE.ORG", true},
      {&named, u"maps.example.org", true},    {&named, u"a.b.example.org", true},
      {&named, u"example.org", false},        {&named, u"badexample.org", false},
      {&named, u"example.org.evil.net", false}, {&named, u"updates.other.net", true},
      {&named, u"x.other.net", false},        {&named, u"127.0.0.1", true},
      {&named, u"127.0.0.2", false},          {&named, u"10.0.0.5", true},
      {&named, u"10.0.0.6", false},           {&named, u"", false},
      {&ipBase, u"127.0.0.1", true},          {&ipBase, u"127.0.0.2", false},
      {&ipBase, u"1.127.0.0.1", false},       {&shortBase, u"maps.example.org", true},
      {&shortBase, u"example.org", true},     {&shortBase, u"other.org", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOnPortalHost(c.host, *c.list), c.portal) << zyvo::Utf16ToUtf8(c.host);
  // A whole address is accepted in place of a host; letter case, port and query do not affect the
  // match.
  EXPECT_TRUE(IsOnPortalHost(u"https://Maps.Example.org:8443/x?token=1", named));
  EXPECT_FALSE(IsOnPortalHost(u"http://example.org.evil.net/", named));
  EXPECT_FALSE(IsOnPortalHost(u"www.example.org", {})) << "no list, no portal";
}

}  // namespace
}  // namespace mivora::net
