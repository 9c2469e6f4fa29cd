// Header lines of requests: parsing the callers' header blocks and refusing
// text that would break out of its header line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internet/header_field.h"
#include "zyvo/internet.h"

namespace zyvo::internet {

struct HeaderLine {
  std::string name;   // UTF-8
  std::string value;  // UTF-8, without surrounding blanks; may be empty
};

// Appends the lines of a header block ("Name: value" lines separated by CRLF,
// trailing CRLFs optional; length in characters, or -1 for null-terminated). On
// a malformed block it appends nothing and returns false.
bool ParseHeaderBlock(LPCWSTR text, DWORD length, std::vector<HeaderLine>& lines);

bool HasHeader(const std::vector<HeaderLine>& lines, std::string_view name);

// The line as curl's header list takes it; an empty value is written
// "Name;", since curl would drop "Name:" instead of sending it empty.
std::string CurlHeaderLine(const HeaderLine& line);

}  // namespace zyvo::internet
