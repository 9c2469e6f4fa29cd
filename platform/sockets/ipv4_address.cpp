/*
 * Renders the four address bytes as decimal numbers joined by dots, leaving out the port.
 */
#include "sockets/ipv4_address.h"

namespace zyvo::sockets {

std::string DottedDecimal(const Ipv4SocketAddress& address) {
  std::string text;
  for (std::uint8_t part : address.address) {
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return text;
}

}  // namespace zyvo::sockets
