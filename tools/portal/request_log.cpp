/*
 * Turns a parsed request into a plain record and keeps the records in the order they were added.
 * RecordOf copies the fields and splits the query, and the record's lookups then scan those lists
 * from the front. One mutex guards both the list and the optional file, so requests can be added
 * while tests read.
 */
#include "portal/request_log.h"

#include <fstream>

#include <strings.h>

namespace zyvo::portal {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because a string_view need not end in a null, and so that
  // "Content" does not match "Content-Type".
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The query's parameters in the order sent, decoded as a form would be.
Pairs ParseQuery(const std::string& query) {
  Pairs params;
  // Fields are split before they are decoded, so an encoded "&" or "=" stays inside its name or
  // value. "a=1&&b&c=d=e" gives a="1", b="" and c="d=e": empty fields are dropped, and only the
  // first "=" divides.
  for (std::size_t start = 0; start < query.size();) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string field = query.substr(start, end - start);
    if (!field.empty()) {
      const std::size_t eq = field.find('=');
      params.emplace_back(httplib::detail::decode_url(field.substr(0, eq), true),
                          eq == std::string::npos ? std::string()
                                                  : httplib::detail::decode_url(field.substr(eq + 1), true));
    }
    start = end + 1;
  }
  return params;
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (SameName(field, name)) return value;
  }
  return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const {
  for (const auto& field : headers) {
    if (SameName(field.first, name)) return true;
  }
  return false;
}

std::string RecordedRequest::Param(std::string_view name) const {
  for (const auto& [param, value] : params) {
    // Unlike header names, parameter names must match in case.
    if (param == name) return value;
  }
  return {};
}

bool RecordedRequest::HasParam(std::string_view name) const {
  for (const auto& param : params) {
    if (param.first == name) return true;
  }
  return false;
}

RecordedRequest RecordOf(const httplib::Request& req, Listener listener) {
  RecordedRequest record;
  record.listener = listener;
  record.method = req.method;
  record.target = req.target;
  record.path = req.path;
  if (const std::size_t mark = req.target.find('?'); mark != std::string::npos) {
    record.query = req.target.substr(mark + 1);
  }
  record.params = ParseQuery(record.query);
  // cpp-httplib adds fields of its own to the parsed headers; they were not sent.
  for (const auto& field : req.headers) {
    if (field.first == "REMOTE_ADDR" || field.first == "REMOTE_PORT" || field.first == "LOCAL_ADDR" ||
        field.first == "LOCAL_PORT") {
      continue;
    }
    record.headers.push_back(field);
  }
  // Only what req.body holds at this moment is recorded; a body that was streamed elsewhere is not
  // in it.
  record.body = req.body;
  record.bodySize = req.body.size();
  return record;
}

void RequestLog::AlsoWriteTo(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
}

void RequestLog::Add(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  // The line is written before the request is moved from. The temporary stream closes at the end
  // of the statement, so the line has left its buffer before the lock is released.
  if (!file_.empty()) std::ofstream(file_, std::ios::app) << request.method << " " << request.target << "\n";
  requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::All() const {
  std::lock_guard lock(mutex_);
  // A copy, so the caller can walk it while other threads add.
  return requests_;
}

void RequestLog::Clear() {
  std::lock_guard lock(mutex_);
  // The file keeps its lines.
  requests_.clear();
}

}  // namespace zyvo::portal
