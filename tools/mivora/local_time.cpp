/*
 * Formats in the process's time zone; a failed conversion leaves the zeroed buffer, hence empty
 * text.
 */
#include "local_time.h"

#include <ctime>

namespace mivora {

std::string LocalTime(LONG seconds) {
  const std::time_t time = seconds;
  std::tm local{};
  char text[64] = {};
  if (localtime_r(&time, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local);
  return text;
}

}  // namespace mivora
