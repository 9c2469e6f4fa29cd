// A throw-away profile for one test (see folders/throwaway_profile.h), with a
// shared program files folder of its own. Aborts when it cannot be made, since
// no test may run in the real profile.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "folders/throwaway_profile.h"

namespace zyvo::testing {

class TempProfile : public folders::ThrowawayProfile {
 public:
  TempProfile() : ThrowawayProfile("zyvo-test", CommonFiles::OwnFolder) {
    if (!ok()) std::abort();
  }
};

}  // namespace zyvo::testing
