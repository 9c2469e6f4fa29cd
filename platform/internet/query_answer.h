// What the query functions (InternetQueryOption, HttpQueryInfo) hand to the
// caller's buffer, all in the same way: when the buffer is missing or too
// small, the size it needs in *bufferLength and ERROR_INSUFFICIENT_BUFFER;
// otherwise the value, with the size written in *bufferLength.
#pragma once

#include <string>

#include "zyvo/internet.h"

namespace zyvo::internet {

// The UTF-8 text as UTF-16 with its terminating null. The sizes are in
// bytes: the size needed counts the null, the size written does not.
BOOL PutText(const std::string& text, LPVOID buffer, LPDWORD bufferLength);
BOOL PutDword(DWORD value, LPVOID buffer, LPDWORD bufferLength);

}  // namespace zyvo::internet
