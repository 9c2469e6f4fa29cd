/*
 * Keeps the services in the order they were added and searches them from the newest back, so a
 * later service overrides an earlier one for the same request. Lookups share the lock; adding
 * takes it alone.
 */
#include "portal/service_table.h"

#include <mutex>

namespace zyvo::portal {
namespace {

bool AnswersOn(Listeners where, Listener listener) {
  switch (where) {
    case Listeners::Both: return true;
    case Listeners::HttpOnly: return listener == Listener::Http;
    case Listeners::HttpsOnly: return listener == Listener::Https;
  }
  return false;
}

}  // namespace

void ServiceTable::Add(const std::string& method, const std::string& pathPattern, ServiceHandlers handlers,
                       Listeners where) {
  // Compiled before the lock is taken: a malformed pattern throws with the table unchanged, and
  // lookups do not wait for it.
  Service service{method, std::regex(pathPattern, std::regex::ECMAScript), where,
                  std::make_shared<const ServiceHandlers>(std::move(handlers))};
  std::unique_lock lock(mutex_);
  services_.push_back(std::move(service));
}

std::shared_ptr<const ServiceHandlers> ServiceTable::Find(const std::string& method, const std::string& path,
                                                          Listener listener, std::smatch& captures) const {
  const std::string& wanted = method == "HEAD" ? std::string("GET") : method;
  std::shared_lock lock(mutex_);
  for (auto it = services_.rbegin(); it != services_.rend(); ++it) {
    // The pattern must match the whole path, not just a part.
    if (it->method == wanted && AnswersOn(it->where, listener) && std::regex_match(path, captures, it->path)) {
      // The shared pointer keeps the handlers alive after the lock is released.
      return it->handlers;
    }
  }
  return nullptr;
}

}  // namespace zyvo::portal
