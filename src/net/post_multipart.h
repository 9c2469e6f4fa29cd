// Streaming a file with its descriptive fields to the portal as a
// multipart/form-data POST, and reading the portal's JSON reply. Runs
// synchronously on the caller's thread.
#pragma once

#include <functional>
#include <string>

#include "net/web_context.h"
#include "progress/progress_sink.h"
#include "zyvo/internet.h"

namespace mivora::net {

enum PostMultipartResult : int {
  PostMultipartFailed = 0,             // a session, connection, request, header or proxy step failed, or
                                       // the reply broke off
  PostMultipartDone = 1,               // sent, and the reply reports success
  PostMultipartCancelled = 2,          // the body writer's progress sink cancelled
  PostMultipartMissingFile = 9,        // the file to upload is missing or is a folder; nothing was opened
  PostMultipartUnsupportedScheme = 10, // neither http nor https; nothing was sent
  PostMultipartRefused = 30,           // sent, but the reply reports failure
};

// Writes the whole body of an open multipart request: it sends the request
// with the body's total length (HttpSendRequestEx), writes every part between
// boundary lines, and ends the request (HttpEndRequest), so the reply can be
// read. Returns PostMultipartDone when the reply has arrived, any other
// result to stop the upload with it. The request and the sink stay the
// caller's.
using MultipartBodyWriter = std::function<PostMultipartResult(HINTERNET request, progress::CWinInetCallback* sink,
                                                              const std::u16string& boundary)>;

// POSTs the file at filePath to url: the request carries
//   Content-Type: multipart/form-data; Charset=UTF-8; boundary=B
//   Referer:<referer>
// with B a fresh identifier in braces for each request, after the proxy probe
// of post_request.h; writeBody sends the parts. The reply's "id", "message",
// "success" and "error" keys decide: an "error" key or "success" false gives
// PostMultipartRefused. Once the request is open, message and itemId are
// always replaced: by the reply's values when it has them, else by empty
// strings. A referer holding a line break fails before anything is sent.
// With a sink, the wait cursor shows while the request is set up.
PostMultipartResult PostMultipartForm(const WebContext& context, progress::CWinInetCallback* sink,
                                      const std::u16string& agent, const std::u16string& url,
                                      const std::u16string& referer, const std::u16string& filePath,
                                      const MultipartBodyWriter& writeBody, std::u16string& message,
                                      std::u16string& itemId);

}  // namespace mivora::net
