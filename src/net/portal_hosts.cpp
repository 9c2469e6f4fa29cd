#include "net/portal_hosts.h"

#include "net/service_uri_list.h"
#include "net/web_address.h"

namespace mivora::net {
namespace {

// The domain whose hosts count as the Base host's: the Base host without its
// first name when at least two names remain, else the Base host itself.
std::u16string_view DomainOf(std::u16string_view baseHost) {
  const std::size_t firstDot = baseHost.find(u'.');
  if (firstDot == std::u16string_view::npos) return baseHost;
  const std::u16string_view rest = baseHost.substr(firstDot + 1);
  return rest.find(u'.') == std::u16string_view::npos ? baseHost : rest;
}

bool EndsWith(std::u16string_view text, std::u16string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

}  // namespace

bool IsOnPortalHost(std::u16string_view address, const std::vector<std::u16string>& serviceAddresses) {
  const std::u16string wanted = HostOfAddress(address);
  if (wanted.empty()) return false;
  for (const std::u16string& address : serviceAddresses)
    if (HostOfAddress(address) == wanted) return true;
  if (serviceAddresses.empty() || IsIpAddress(wanted)) return false;
  const std::u16string baseHost = HostOfAddress(serviceAddresses.front());
  if (baseHost.empty() || IsIpAddress(baseHost)) return false;
  return EndsWith(wanted, u"." + std::u16string(DomainOf(baseHost)));
}

bool IsPortalAddress(std::u16string_view url) {
  LoadServiceUriList();
  std::vector<std::u16string> addresses(kServiceUriSlotCount);
  for (int slot = 0; slot < kServiceUriSlotCount; ++slot) GetServiceUri(slot, addresses[slot]);
  return IsOnPortalHost(url, addresses);
}

}  // namespace mivora::net
