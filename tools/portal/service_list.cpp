/*
 * Builds the emulator's addresses from its two ports and writes them out as a small XML document.
 * Only the secure address uses the HTTPS port.
 */
#include "portal/service_list.h"

namespace zyvo::portal {

ServiceAddresses AddressesFor(int httpPort, int httpsPort) {
  const std::string http = "http://127.0.0.1:" + std::to_string(httpPort);
  const std::string https = "https://127.0.0.1:" + std::to_string(httpsPort);
  return {
      .base = http + "/",
      .secure = https + "/",
      .update = http + "/update/",
      .pingTest = http + "/" + kPingPath,
      .speedTest = http + "/" + kSpeedTestPath,
      .bingAdaptor = http + "/imagery",
      .basemapQuery = http + "/basemap/query",
  };
}

std::string ServiceListXml(const ServiceAddresses& addresses) {
  // The addresses hold no character that XML would need escaped.
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MivoraOnlineURIList>\n";
  // Values go in as they are, so an address with "&" or "<" would break the document.
  auto element = [&xml](const char* name, const std::string& value) {
    xml += std::string("  <") + name + ">" + value + "</" + name + ">\n";
  };
  element("Base", addresses.base);
  element("Secure", addresses.secure);
  element("Update", addresses.update);
  element("PingTest", addresses.pingTest);
  element("SpeedTest", addresses.speedTest);
  element("BingAdaptor", addresses.bingAdaptor);
  element("BasemapQuery", addresses.basemapQuery);
  return xml + "</MivoraOnlineURIList>\n";
}

}  // namespace zyvo::portal
