// Names of status and error codes, for messages of the project's programs.
#pragma once

#include <string>

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo {

// "E_FAIL", "ERROR_FILE_NOT_FOUND" (for a plain code or its HRESULT_FROM_WIN32
// form), or "" when the code has no known name.
ZYVO_INTERNAL std::string StatusName(HRESULT code);
// "0x80004005 (E_FAIL)": the code in hex with its name when it has one.
ZYVO_INTERNAL std::string DescribeStatus(HRESULT code);

}  // namespace zyvo
