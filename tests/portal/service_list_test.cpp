// The service address list that points clients at the emulator.
#include <pugixml.hpp>

#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using ServiceList = PortalTest;

// Reads the address list the emulator writes at its start and checks it from both ends: the
// addresses it names, and what they answer. This helper looks up one element below the list's root
// and returns its text. A missing or empty element gives an empty string, so it fails the
// comparison instead of crashing.
std::string Slot(const pugi::xml_document& list, const char* name) {
  const std::string xpath = std::string("//MivoraOnlineURIList/") + name;
  const pugi::xml_node node = list.document_element().select_node(xpath.c_str()).node();
  return node && node.first_child() ? node.first_child().value() : "";
}

TEST_F(ServiceList, NamesEveryServiceOfThisEmulator) {
  pugi::xml_document list;
  // By default pugixml drops text made of white space alone. Keeping it means a slot holding just
  // blanks is seen as such.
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
      {"PingTest", http + "/ping.txt"},
      {"SpeedTest", http + "/speedtest/speedtest.bin"},
      {"BingAdaptor", http + "/imagery"},
      {"BasemapQuery", http + "/basemap/query"},
  };
  for (const Case& c : cases) EXPECT_EQ(Slot(list, c.element), c.address) << c.element;
}

TEST_F(ServiceList, ServedOverHttpAsWritten) {
  std::ifstream in(portal_.ServiceListFile(), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Fetched got = Fetch(portal_.ServiceListUrl());
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.Header("Content-Type"), "text/xml");
  EXPECT_EQ(got.body, written);
}

// The speed test resource and the ping address (what the proxy test without
// an address asks for) answer 200.
TEST_F(ServiceList, SpeedTestAndPingAddressesAnswer) {
  pugi::xml_document list;
  ASSERT_TRUE(list.load_file(portal_.ServiceListFile().c_str()));
  // The address comes from the list itself, so the test follows the path a client would take.
  const Fetched speed = Fetch(Slot(list, "SpeedTest"));
  ASSERT_EQ(speed.code, CURLE_OK);
  EXPECT_EQ(speed.status, 200);
  // 1u << 20 is 1048576 bytes.
  EXPECT_EQ(speed.body.size(), 1u << 20);
  const Fetched ping = Fetch(Slot(list, "PingTest"));
  ASSERT_EQ(ping.code, CURLE_OK);
  EXPECT_EQ(ping.status, 200);
  EXPECT_EQ(ping.body, "pong");
}

}  // namespace
}  // namespace zyvo::testing
