// Temporary files: unique names in the temporary folder, created empty with
// mode 0600 and the ".tmp" ending, as the platform's temporary file names.
#pragma once

#include <string>

#include "runtime/internal_api.h"

namespace zyvo::files {

// Creates TEMP/<prefix><unique>.tmp and returns its path; empty when it cannot
// be created. The caller deletes it.
ZYVO_INTERNAL std::string MakeTempFile(const std::string& prefix);

}  // namespace zyvo::files
