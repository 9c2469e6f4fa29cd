// A request's body as the listener reads it from the connection: whole, into
// req.body, for the plain services and the static files; piece by piece for
// the streaming services (PortalEmulator::AddStreamingService), at the upload
// rate, keeping only the first kKeptBodyBytes for the request log.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>

#include "portal/portal_emulator.h"
#include "portal/stop_signal.h"

namespace zyvo::portal {

class RequestBody final : public BodyStream {
 public:
  // reader: cpp-httplib's reader of the body; null when the request has none
  // to read (cpp-httplib has read it, or it has no body).
  RequestBody(const httplib::Request& req, const httplib::ContentReader* reader, std::uint64_t bytesPerSecond,
              const StopSignal& stop);

  // The whole body into req.body, at full speed. Once, instead of Read.
  bool ReadWhole();
  bool Read(const std::function<bool(std::string_view piece)>& receive) override;
  // Reads what nobody has read, so the connection can take the next request.
  void Drain();

  std::uint64_t size() const { return size_; }
  std::string TakeKept() { return std::move(kept_); }

 private:
  bool Pull(const std::function<bool(std::string_view piece)>& receive, bool keep);

  const httplib::Request& req_;
  const httplib::ContentReader* reader_;
  const std::uint64_t bytesPerSecond_;
  const StopSignal& stop_;
  bool read_ = false;
  bool complete_ = false;
  std::uint64_t size_ = 0;
  std::string kept_;
};

}  // namespace zyvo::portal
