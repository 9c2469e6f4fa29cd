/*
 * Runs both start-up steps under one once_flag; threads arriving meanwhile wait until both are
 * done.
 */
#include "library/start_up.h"

#include <mutex>

#include "ZYVOLocale.h"
#include "locale/resource_module.h"

namespace mivora::library {
namespace {

std::once_flag started;

}  // namespace

void EnsureStarted() {
  std::call_once(started, [] {
    ZYVOLocale::SetLocale(0);
    CurrentResourceModule();
  });
}

}  // namespace mivora::library
