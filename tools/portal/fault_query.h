// Reads the fault_ query parameters of a request (response_faults.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "portal/response_faults.h"

namespace zyvo::portal {

struct QueryFaults {
  bool present = false;  // the query has at least one fault_ parameter
  ResponseFaults faults;
  std::string error;     // not empty: an unknown fault_ name or a bad value, said in words
};

QueryFaults ReadQueryFaults(const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace zyvo::portal
