#include "conntest/host_argument.h"

#include "net/reply_scanner.h"
#include "net/web_address.h"

namespace mivora::conntest {

using net::StartsWithIgnoringCase;

std::u16string StripToHostName(std::u16string_view text) {
  if (StartsWithIgnoringCase(text, u"http://"))
    text.remove_prefix(7);
  else if (StartsWithIgnoringCase(text, u"https://"))
    text.remove_prefix(8);
  const std::size_t slash = text.find(u'/', 1);
  if (slash != std::u16string_view::npos) text = text.substr(0, slash);
  // ICMP knows no ports: a host given with one (as the ping address of a
  // service list may be) would otherwise never resolve.
  const std::size_t colon = text.rfind(u':');
  if (colon != std::u16string_view::npos && colon > 0 && colon + 1 < text.size() &&
      text.find_first_not_of(u"0123456789", colon + 1) == std::u16string_view::npos)
    text = text.substr(0, colon);
  return std::u16string(text);
}

std::u16string ArgumentOrServiceUri(std::u16string_view argument, net::ServiceUriSlot slot) {
  std::u16string text(argument);
  if (text.empty()) {
    net::LoadServiceUriList();
    net::GetServiceUri(slot, text);
  }
  return std::u16string(net::TrimWhiteSpace(text));
}

}  // namespace mivora::conntest
