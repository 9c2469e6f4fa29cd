#include "portal/raw_bodies.h"

#include <strings.h>

#include <string_view>
#include <vector>

namespace zyvo::portal {
namespace {

constexpr const char* kContentType = "Content-Type";
// No field from the wire can have this name: the colon would end it.
constexpr const char* kHiddenContentType = "portal:Content-Type";

bool IsMultipart(std::string_view type) {
  constexpr std::string_view kMultipart = "multipart/form-data";
  return type.size() >= kMultipart.size() && strncasecmp(type.data(), kMultipart.data(), kMultipart.size()) == 0;
}

// Moves every field named `from` to the name `to`, in order. cpp-httplib hands
// handlers its own request object, which is not const, as a const reference.
void Rename(const httplib::Request& req, const char* from, const char* to) {
  auto& headers = const_cast<httplib::Headers&>(req.headers);
  const auto [first, last] = headers.equal_range(from);
  std::vector<std::string> values;
  for (auto it = first; it != last; ++it) values.push_back(it->second);
  headers.erase(first, last);
  for (std::string& value : values) headers.emplace(to, std::move(value));
}

}  // namespace

httplib::Server::HandlerResponse HideMultipartType(const httplib::Request& req, httplib::Response&) {
  if (IsMultipart(req.get_header_value(kContentType))) Rename(req, kContentType, kHiddenContentType);
  return httplib::Server::HandlerResponse::Unhandled;
}

void RestoreMultipartType(const httplib::Request& req) {
  if (req.has_header(kHiddenContentType)) Rename(req, kHiddenContentType, kContentType);
}

MultipartTypeHidden::MultipartTypeHidden(const httplib::Request& req)
    : req_(req), hidden_(IsMultipart(req.get_header_value(kContentType))) {
  if (hidden_) Rename(req_, kContentType, kHiddenContentType);
}

MultipartTypeHidden::~MultipartTypeHidden() {
  if (hidden_) RestoreMultipartType(req_);
}

}  // namespace zyvo::portal
