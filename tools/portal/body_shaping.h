// Puts the body faults (rate, chunked coding, cut) into an answer that is
// otherwise complete: whatever made the body (a service's text, a content
// provider, a static file), the shaped body carries the same bytes.
#pragma once

#include <httplib.h>

#include "portal/response_faults.h"
#include "portal/stop_signal.h"

namespace zyvo::portal {

// Replaces the answer's body with a content provider that sends the same
// bytes with `faults` applied. A body of unknown length is sent chunked
// whatever `faults` says. Waits end early when `stop` is raised, and the
// connection is then closed. `stop` must outlive the answer.
void ShapeBody(httplib::Response& res, const ResponseFaults& faults, const StopSignal& stop);

}  // namespace zyvo::portal
