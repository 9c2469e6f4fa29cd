// The service address list that points a client of the portal at this emulator.
#pragma once

#include <string>

namespace zyvo::portal {

struct ServiceAddresses {
  std::string base, secure, update, pingTest, speedTest, bingAdaptor, basemapQuery;
};

// The addresses of an emulator listening on 127.0.0.1 at the two ports
// (portal_emulator.h lists them).
ServiceAddresses AddressesFor(int httpPort, int httpsPort);

// The list document: root element MivoraOnlineURIList, one child element per
// address, each holding nothing but the address text.
std::string ServiceListXml(const ServiceAddresses& addresses);

// The speed test resource's path below the site folder, as in its address.
inline constexpr const char* kSpeedTestPath = "speedtest/speedtest.bin";
// The ping address's resource below the site folder: what the proxy test
// without an address of its own asks for.
inline constexpr const char* kPingPath = "ping.txt";
inline constexpr const char* kServiceListName = "mivorauris.xml";

}  // namespace zyvo::portal
