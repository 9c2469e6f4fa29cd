#include "portal/answer.h"

#include <optional>

#include "portal/body_shaping.h"
#include "portal/fault_query.h"
#include "portal/request_body.h"
#include "portal/static_files.h"

namespace zyvo::portal {
namespace {

void AnswerText(httplib::Response& res, int status, const std::string& text) {
  res = httplib::Response();
  res.status = status;
  res.set_content(text, "text/plain");
}

void RunService(const ServiceHandlers& service, RequestBody& body, const httplib::Request& req,
                httplib::Response& res) {
  try {
    if (service.streaming) {
      service.streaming(req, body, res);
    } else {
      service.plain(req, res);
    }
  } catch (const std::exception& e) {
    AnswerText(res, 500, std::string("service failed: ") + e.what() + "\n");
  } catch (...) {
    AnswerText(res, 500, "service failed\n");
  }
}

// Records a streaming service's request when its answer is made: the body
// is read to its end by then, whatever the answer.
class StreamedRecord {
 public:
  StreamedRecord(RequestLog& log, RecordedRequest record, RequestBody& body)
      : log_(log), record_(std::move(record)), body_(body) {}
  ~StreamedRecord() {
    body_.Drain();
    record_.body = body_.TakeKept();
    record_.bodySize = body_.size();
    log_.Add(std::move(record_));
  }
  StreamedRecord(const StreamedRecord&) = delete;
  StreamedRecord& operator=(const StreamedRecord&) = delete;

 private:
  RequestLog& log_;
  RecordedRequest record_;
  RequestBody& body_;
};

// Step 5: the answer before its body is shaped.
void MakeAnswer(AnswerParts& parts, const ServiceHandlers* service, std::smatch& captures, RequestBody& body,
                const ResponseFaults& faults, const httplib::Request& req, httplib::Response& res) {
  if (faults.status != 0) {
    const std::string standard = "forced status " + std::to_string(faults.status);
    AnswerText(res, faults.status, faults.statusBody.empty() ? standard : faults.statusBody);
    return;
  }
  if (service) {
    // The service sees the groups of its own pattern in req.matches, as with
    // cpp-httplib's routes, instead of those of the catch-all route. The
    // request is cpp-httplib's own non-const object, handed to us as const.
    const_cast<httplib::Request&>(req).matches = std::move(captures);
    RunService(*service, body, req, res);
    return;
  }
  const bool readsFile = req.method == "GET" || req.method == "HEAD";
  if (readsFile && ServeStaticFile(parts.site, req, res)) return;
  AnswerText(res, 404, "nothing at " + req.path + "\n");
}

}  // namespace

void Answer(AnswerParts& parts, Listener listener, const httplib::Request& req, const httplib::ContentReader* reader,
            httplib::Response& res) {
  std::smatch captures;
  const std::shared_ptr<const ServiceHandlers> service = parts.services.Find(req.method, req.path, listener, captures);
  const bool streams = service && service->streaming;
  RequestBody body(req, reader, streams ? parts.uploadRate.load() : 0, parts.stop);
  if (!streams && !body.ReadWhole()) {
    AnswerText(res, 400, "the body broke off\n");
    return;
  }

  RecordedRequest record = RecordOf(req, listener);
  const QueryFaults asked = ReadQueryFaults(record.params);
  std::optional<StreamedRecord> streamed;
  if (streams) {
    streamed.emplace(parts.log, std::move(record), body);
  } else {
    parts.log.Add(std::move(record));
  }
  if (!asked.error.empty()) {
    AnswerText(res, 400, asked.error + "\n");
    return;
  }
  // A NUL would end the path early where it becomes a file name
  // ("/small.txt%00.bin" would serve small.txt).
  if (req.path.find('\0') != std::string::npos) {
    AnswerText(res, 400, "a path may not hold a NUL\n");
    return;
  }
  const ResponseFaults faults =
      asked.present ? asked.faults : parts.faultRules.Take(req.path).value_or(ResponseFaults{});

  if (faults.firstByteDelay.count() != 0 &&
      !parts.stop.WaitUntil(std::chrono::steady_clock::now() + faults.firstByteDelay)) {
    AnswerText(res, 503, "the emulator is stopping\n");
    return;
  }
  MakeAnswer(parts, service.get(), captures, body, faults, req, res);
  if (faults.ShapesBody()) ShapeBody(res, faults, parts.stop);
}

}  // namespace zyvo::portal
