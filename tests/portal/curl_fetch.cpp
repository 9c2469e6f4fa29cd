/*
 * Makes one HTTP request with libcurl and gathers the answer in a Fetched. Fetch sets the options
 * and then blocks in curl_easy_perform, which hands header lines to OnHeader and pieces of the
 * body to OnBody as they arrive. Status and timings are read once it returns. The header lookups
 * search the collected list without regard to case.
 */
#include "curl_fetch.h"

#include <strings.h>

#include <memory>

namespace zyvo::testing {
namespace {

// Both pointers are borrowed from Fetch and are good only while the transfer runs.
struct Transfer {
  Fetched* result;
  const FetchOptions* options;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->result->body.append(data, size * count);
  // The callback gets the total so far, not the size of the piece: pieces of 100 and 50 bytes
  // report 100, then 150.
  if (transfer->options->onBody) transfer->options->onBody(transfer->result->body.size());
  // Any other count would make curl abort the transfer.
  return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* result = static_cast<Fetched*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    result->headers.clear();  // a new answer begins (after a 100 Continue, say)
  } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
    std::size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    result->headers.emplace_back(line.substr(0, colon), line.substr(start));
  }
  return size * count;
}

}  // namespace

std::string Fetched::Header(const std::string& name) const {
  for (const auto& [field, value] : headers) {
    if (strcasecmp(field.c_str(), name.c_str()) == 0) return value;
  }
  // A missing header and an empty one look alike here; HasHeader tells them apart.
  return {};
}

bool Fetched::HasHeader(const std::string& name) const {
  for (const auto& field : headers) {
    if (strcasecmp(field.first.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

Fetched Fetch(const std::string& url, const FetchOptions& options) {
  // A static local, so curl is set up once, even with several threads calling.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  Fetched result;
  if (initialised != CURLE_OK) return result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  // Appending returns the head of the list, so ownership is let go before the call and taken back
  // after it.
  for (const std::string& line : options.headers) headers.reset(curl_slist_append(headers.release(), line.c_str()));
  Transfer transfer{&result, &options};

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps proxy settings in the environment from diverting the request.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, options.method == "GET" ? nullptr : options.method.c_str());
  // Changing the method's name alone would leave curl waiting for a body that HEAD never brings.
  curl_easy_setopt(c, CURLOPT_NOBODY, options.method == "HEAD" ? 1L : 0L);
  if (!options.body.empty() || options.method == "POST" || options.method == "PUT") {
    // Curl does not copy these bytes, so the body must outlive the transfer; the size is given
    // because it may contain nulls.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, options.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(c, CURLOPT_PATH_AS_IS, options.pathAsIs ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, options.timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &result);

  result.code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_getinfo(c, CURLINFO_STARTTRANSFER_TIME, &result.secondsToFirstByte);
  curl_easy_getinfo(c, CURLINFO_TOTAL_TIME, &result.totalSeconds);
  return result;
}

}  // namespace zyvo::testing
