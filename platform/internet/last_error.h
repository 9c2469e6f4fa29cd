// The thread's last error and the last response information of its network
// calls, as the internet functions record them.
#pragma once

#include <string>

#include "zyvo/internet.h"

namespace zyvo::internet {

// Sets the thread's last error and returns FALSE, for `return Fail(code);`.
BOOL Fail(DWORD error);
// Sets the thread's last error and returns a null handle.
HINTERNET FailHandle(DWORD error);

// What InternetGetLastResponseInfo reports next on this thread.
void RecordResponseInfo(DWORD error, const std::string& text);

}  // namespace zyvo::internet
