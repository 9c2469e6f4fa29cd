// The requests the emulator has received, for tests to read back.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "portal/recorded_request.h"

namespace zyvo::portal {

// The record of a request as cpp-httplib parsed it.
RecordedRequest RecordOf(const httplib::Request& req, Listener listener);

class RequestLog {
 public:
  // Each request added from now on is also appended to file as a line
  // "METHOD TARGET".
  void AlsoWriteTo(std::filesystem::path file);
  void Add(RecordedRequest request);
  std::vector<RecordedRequest> All() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
  std::filesystem::path file_;
};

}  // namespace zyvo::portal
