/*
 * Resolves a session's proxy, with direct access overriding the environment, and keeps proxy
 * credentials per proxy string behind a mutex, so that several threads can look them up and store
 * them.
 */
#include "internet/internet_objects.h"
#include "internet/proxy_environment.h"

namespace zyvo::internet {

std::string Session::ProxyFor(const std::string& scheme, const std::string& host) const {
  return direct ? std::string() : PreconfiguredProxy(scheme, host);
}

std::optional<ProxyCredentials> Session::RememberedCredentials(const std::string& proxy) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = remembered_.find(proxy);
  if (found == remembered_.end()) return std::nullopt;
  // The copy is made before the lock is released.
  return found->second;
}

void Session::RememberCredentials(const std::string& proxy, const ProxyCredentials& credentials) {
  std::lock_guard<std::mutex> lock(mutex_);
  remembered_[proxy] = credentials;
}

}  // namespace zyvo::internet
