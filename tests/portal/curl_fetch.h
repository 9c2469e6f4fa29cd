// A libcurl client for the emulator's tests: one request, the whole answer in memory.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <string>
#include <vector>

namespace zyvo::testing {

struct FetchOptions {
  std::string method = "GET";  // "HEAD" asks for no body
  std::string body;            // sent when not empty (or when the method is POST or PUT)
  std::vector<std::string> headers;  // "Name: value" lines
  std::string caFile;          // the authority to verify HTTPS against; empty: the system's
  bool pathAsIs = false;       // send "/../" steps as they are
  long timeoutSeconds = 0;     // the whole exchange at most this long; 0: no limit
  // Called after each piece of body that arrives, with the count so far.
  std::function<void(std::size_t received)> onBody;
};

struct Fetched {
  CURLcode code = CURLE_FAILED_INIT;
  long status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // of the last answer
  double secondsToFirstByte = 0;
  double totalSeconds = 0;

  // The first field's value, the name compared without regard to case; empty when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

Fetched Fetch(const std::string& url, const FetchOptions& options = {});

}  // namespace zyvo::testing
