// Request bodies as sent, multipart/form-data ones too.
//
// cpp-httplib reads a multipart/form-data body straight into its parts
// (req.files) and keeps none of its bytes, refusing one it cannot parse. The
// emulator must see the bytes as the client sent them: tests compare them, and
// the portal's upload services read the parts themselves. So the request's
// Content-Type is hidden from cpp-httplib while it reads the body, and put back
// before the request is answered.
#pragma once

#include <httplib.h>

namespace zyvo::portal {

// The listeners' pre-routing handler: it runs before the body is read, and
// lets the request go on to the routes.
httplib::Server::HandlerResponse HideMultipartType(const httplib::Request& req, httplib::Response& res);

// Puts back what HideMultipartType hid; nothing for any other request.
void RestoreMultipartType(const httplib::Request& req);

// Hides a multipart Content-Type while it lives, for a body that a service
// reads itself through cpp-httplib's content reader, which checks the type
// as it reads.
class MultipartTypeHidden {
 public:
  explicit MultipartTypeHidden(const httplib::Request& req);
  ~MultipartTypeHidden();
  MultipartTypeHidden(const MultipartTypeHidden&) = delete;
  MultipartTypeHidden& operator=(const MultipartTypeHidden&) = delete;

 private:
  const httplib::Request& req_;
  bool hidden_;
};

}  // namespace zyvo::portal
