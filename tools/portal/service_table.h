// The portal services added with PortalEmulator::AddService.
#pragma once

#include <memory>
#include <regex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "portal/portal_emulator.h"

namespace zyvo::portal {

// A service's handler: exactly one of the two is set.
struct ServiceHandlers {
  ServiceHandler plain;
  StreamingHandler streaming;
};

class ServiceTable {
 public:
  void Add(const std::string& method, const std::string& pathPattern, ServiceHandlers handlers, Listeners where);
  // The latest service for the request, or null. HEAD requests find GET
  // services. `captures` gets the groups of the service's pattern; they point
  // into `path`, which must outlive them.
  std::shared_ptr<const ServiceHandlers> Find(const std::string& method, const std::string& path,
                                              Listener listener, std::smatch& captures) const;

 private:
  struct Service {
    std::string method;
    std::regex path;
    Listeners where;
    std::shared_ptr<const ServiceHandlers> handlers;
  };
  mutable std::shared_mutex mutex_;
  std::vector<Service> services_;
};

}  // namespace zyvo::portal
