// Where this build put its programs and libraries. ZYVO_BUILD_DIR is the build
// folder the test program itself was compiled for (build/ or build-asan/).
#pragma once

#include <string>

namespace zyvo::testing {

inline std::string BuildProgram(const std::string& name) { return std::string(ZYVO_BUILD_DIR) + "/bin/" + name; }
inline std::string BuildLibrary(const std::string& file) { return std::string(ZYVO_BUILD_DIR) + "/lib/" + file; }

}  // namespace zyvo::testing
