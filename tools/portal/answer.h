// How the emulator answers one request, on either listener:
//   1. find the service for it; read the body whole unless the service is a
//      streaming one, which reads it as it answers;
//   2. record the request (a streaming service's once its body is read);
//      refuse (400) bad fault_ parameters and a path that holds a NUL;
//   3. find its faults: its own fault_ parameters, else the server-side rule;
//   4. wait out a first-byte delay;
//   5. a forced status, else the latest matching service, else (GET and HEAD)
//      a static file, else 404;
//   6. shape the body (rate, chunked coding, cut).
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "portal/fault_rules.h"
#include "portal/request_log.h"
#include "portal/service_table.h"
#include "portal/stop_signal.h"

namespace zyvo::portal {

struct AnswerParts {
  std::filesystem::path site;
  ServiceTable services;
  FaultRules faultRules;
  RequestLog log;
  StopSignal stop;
  std::atomic<std::uint64_t> uploadRate{0};  // bytes per second of streamed bodies; 0: unlimited
};

// reader: cpp-httplib's reader of a body it has not read (POST); null when it
// has read the body into req.body or there is none.
void Answer(AnswerParts& parts, Listener listener, const httplib::Request& req, const httplib::ContentReader* reader,
            httplib::Response& res);

}  // namespace zyvo::portal
