// The diagnostic box after a failed web call.
#pragma once

#include <string>

namespace mivora::net {

// Shown only when the user's "Show Error Messages" setting is 1.
void ReportInternetError(const std::u16string& failedStep);

}  // namespace mivora::net
