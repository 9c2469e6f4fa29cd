// The service address list that points clients at the emulator.
#include <pugixml.hpp>

#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using ServiceList = PortalTest;

std::string Slot(const pugi::xml_document& list, const char* name) {
  const std::string xpath = std::string("//MivoraOnlineURIList/") + name;
  const pugi::xml_node node = list.document_element().select_node(xpath.c_str()).node();
  return node && node.first_child() ? node.first_child().value() : "";
}

TEST_F(ServiceList, NamesEveryServiceOfThisEmulator) {
  pugi::xml_document list;
  ASSERT_TRUE(list.load_file(portal_.ServiceListFile().c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  EXPECT_STREQ(list.document_element().name(), "MivoraOnlineURIList");
  const std::string http = portal_.HttpUrl();
  struct Case {
    const char* element;
    std::string address;
  } cases[] = {
      {"Base", http + "/"},
      {"Secure", portal_.HttpsUrl() + "/"},
      {"Update", http + "/update/"},
      {"PingTest", "127.0.0.1"},
      {"SpeedTest", http + "/speedtest/speedtest.bin"},
      {"BingAdaptor", http + "/imagery"},
      {"BasemapQuery", http + "/basemap/query"},
  };
  for (const Case& c : cases) EXPECT_EQ(Slot(list, c.element), c.address) << c.element;
}

TEST_F(ServiceList, ServedOverHttpAsWritten) {
  std::ifstream in(portal_.ServiceListFile(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Fetched got = Fetch(portal_.ServiceListUrl());
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.Header("Content-Type"), "text/xml");
  EXPECT_EQ(got.body, written);
}

TEST_F(ServiceList, SpeedTestResourceIsThere) {
  pugi::xml_document list;
  ASSERT_TRUE(list.load_file(portal_.ServiceListFile().c_str()));
  const Fetched got = Fetch(Slot(list, "SpeedTest"));
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body.size(), 1u << 20);
}

}  // namespace
}  // namespace zyvo::testing
