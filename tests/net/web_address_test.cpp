/*
 * Runs tables of addresses through three functions that judge an address by its text: whether it
 * is a web location, which host it names, and whether it would be reached in clear text. Empty or
 * unfit input gives false or an empty host, not an error. The last test reads the web context
 * before and after a registry write, and that order matters.
 */
#include <gtest/gtest.h>

#include "net/web_address.h"
#include "net/web_context.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "temp_profile.h"

namespace {

TEST(WebAddress, WebPrefixesInAnyCaseAfterWhiteSpace) {
  struct Case {
    const char16_t* location;
    bool web;
  };
  const Case cases[] = {
      {u"http://host/a", true}, {u"HTTPS://host", true},    {u"  \twww.host.example", true},
      {u"Www.x", true},         {u"https:", true},           {u"/home/user/list.xml", false},
      {u"ftp://host/", false},  {u"httpx://host", false},    {u"", false},
      {u"ww.host", false},      {u"file:///tmp/a", false},   {u"\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mivora::net::IsWebAddress(c.location), c.web) << std::string(c.location, c.location + 3);
}

TEST(WebAddress, HostsOfAddressesAndBareHostNames) {
  struct Case {
    const char16_t* address;
    const char16_t* host;
  };
  const Case cases[] = {
      {u"http://user@Host.Example:81/x?y", u"host.example"},
      {u"  https://[::1]:8443/ ", u"::1"},
      {u"127.0.0.1", u"127.0.0.1"},
      {u"Ping.Example.org", u"ping.example.org"},
      {u"no host/here", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(mivora::net::HostOfAddress(c.address), c.host) << zyvo::Utf16ToUtf8(c.address);
}

// All of 127.x.x.x written in full counts as loopback, but the short form 127.1 does not. False is
// also the answer for text that is no URL, so it does not prove encryption.
TEST(WebAddress, PlainHttpBeyondLoopbackIsClearText) {
  struct Case {
    const char16_t* url;
    bool clear;
  };
  const Case cases[] = {
      {u"http://portal.example/", true},    {u"HTTP://10.0.0.1:8080/x", true},  {u"http://127.1/", true},
      {u"http://127.0.0.1:81/", false},     {u"http://127.9.8.7/", false},      {u"http://LocalHost/", false},
      {u"http://[::1]:8080/", false},       {u"https://portal.example/", false}, {u"not a url", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mivora::net::IsClearTextAddress(c.url), c.clear) << zyvo::Utf16ToUtf8(c.url);
}

// The default is read first, since the value written below replaces it. Its 38 characters fit a
// braced GUID: 32 digits, 4 hyphens and 2 braces.
TEST(WebContext, CredentialKeyIsAnAdministratorSettingWithAFixedDefault) {
  zyvo::testing::TempProfile profile;
  EXPECT_EQ(mivora::net::MakeWebContext().credentialKey, mivora::net::kDefaultCredentialKey);
  EXPECT_EQ(std::u16string(mivora::net::kDefaultCredentialKey).size(), 38u);
  zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZYVO\\Mivora Online")
      .WriteString(u"Credential Key", u"{11111111-2222-3333-4444-555555555555}");
  // A new context has to pick up the changed setting, so the key may not be kept from the first
  // call.
  EXPECT_EQ(mivora::net::MakeWebContext().credentialKey, u"{11111111-2222-3333-4444-555555555555}");
}

}  // namespace
