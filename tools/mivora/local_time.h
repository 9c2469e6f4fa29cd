// Times as mivora prints them.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora {

// Seconds since 1970 as local time, "2024-05-01 14:03:00 CEST"; empty when
// the time cannot be converted.
std::string LocalTime(LONG seconds);

}  // namespace mivora
