/*
 * Picks a proxy from environment variables for one scheme and host. PreconfiguredProxy reads the
 * scheme's variable, then lets BypassesProxy compare the host with the no_proxy list; a match or
 * an unset variable gives an empty string. Nothing is cached, so a changed environment shows at
 * the next call.
 */
#include "internet/proxy_environment.h"

#include <cstdlib>

namespace zyvo::internet {
namespace {

// An empty lowercase variable counts as unset and falls through to the uppercase one; a null upper
// means no fallback.
std::string Variable(const char* lower, const char* upper) {
  const char* value = std::getenv(lower);
  if ((!value || !*value) && upper) value = std::getenv(upper);
  return value ? value : "";
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

std::string_view Trimmed(std::string_view text, std::string_view what) {
  const std::size_t first = text.find_first_not_of(what);
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(what) - first + 1);
}

bool IsAddress(std::string_view host) {
  return host.find(':') != host.npos || host.find_first_not_of("0123456789.") == host.npos;
}

// no_proxy: "*", or host names, domain suffixes and addresses, comma-separated.
// An address matches only itself.
bool BypassesProxy(std::string_view host) {
  const std::string list = Variable("no_proxy", "NO_PROXY");
  const std::string name = Lower(Trimmed(host, "[]"));
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string entry = Lower(Trimmed(Trimmed(rest.substr(0, comma), " \t"), "[]"));
    // The entry is cut off before the tests below, so the continue for an empty one still moves
    // on.
    rest.remove_prefix(comma == rest.npos ? rest.size() : comma + 1);
    if (entry == "*") return true;
    if (entry.starts_with('.')) entry.erase(0, 1);
    if (entry.empty()) continue;
    if (name == entry) return true;
    if (!IsAddress(name) && name.size() > entry.size() && name.ends_with("." + entry)) return true;
  }
  return false;
}

}  // namespace

std::string PreconfiguredProxy(std::string_view scheme, std::string_view host) {
  // Under CGI, HTTP_PROXY holds a request's Proxy header, so http_proxy has no uppercase fallback.
  const std::string proxy = scheme == "https" ? Variable("https_proxy", "HTTPS_PROXY") : Variable("http_proxy", nullptr);
  if (proxy.empty() || BypassesProxy(host)) return "";
  return proxy;
}

bool EnvironmentNamesProxy() {
  return !Variable("http_proxy", nullptr).empty() || !Variable("https_proxy", "HTTPS_PROXY").empty();
}

}  // namespace zyvo::internet
