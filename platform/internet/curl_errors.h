// The error codes of the internet functions for libcurl's results.
#pragma once

#include <curl/curl.h>

#include "zyvo/internet.h"

namespace zyvo::internet {

// The ERROR_INTERNET_* (or ERROR_HTTP_*) code for a failed transfer of easy.
DWORD ErrorForTransfer(CURLcode result, CURL* easy);

}  // namespace zyvo::internet
