#include <gtest/gtest.h>

#include "net/web_address.h"
#include "net/web_context.h"
#include "registry/reg_key.h"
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

TEST(WebContext, CredentialKeyIsAnAdministratorSettingWithAFixedDefault) {
  zyvo::testing::TempProfile profile;
  EXPECT_EQ(mivora::net::MakeWebContext().credentialKey, mivora::net::kDefaultCredentialKey);
  EXPECT_EQ(std::u16string(mivora::net::kDefaultCredentialKey).size(), 38u);
  zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZYVO\\Mivora Online")
      .WriteString(u"Credential Key", u"{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(mivora::net::MakeWebContext().credentialKey, u"{11111111-2222-3333-4444-555555555555}");
}

}  // namespace
