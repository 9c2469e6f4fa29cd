// How the emulator answers one request, on either listener:
//   1. record the request; refuse (400) bad fault_ parameters and a path that
//      holds a NUL;
//   2. find its faults: its own fault_ parameters, else the server-side rule;
//   3. wait out a first-byte delay;
//   4. a forced status, else the latest matching service, else (GET and HEAD)
//      a static file, else 404;
//   5. shape the body (rate, chunked coding, cut).
#pragma once

#include <httplib.h>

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
};

void Answer(AnswerParts& parts, Listener listener, const httplib::Request& req, httplib::Response& res);

}  // namespace zyvo::portal
