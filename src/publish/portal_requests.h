// The short requests of the publishing calls: an address below the portal's
// base address, one request without progress, the reply kept in a temporary
// file (a short prefix per call) and read back as text in the thread's code
// page (UTF-8 here), so that a tag with non-ASCII letters comes back whole.
// The temporary file is deleted before the function returns.
#pragma once

#include <string>

#include "publish/portal_sign_in.h"

namespace mivora::publish {

// The base address (the service list's Base entry) followed by path; nothing
// is escaped. The addresses carry the token, so a plain http:// base address
// whose host is not this machine's ("localhost", 127.x.y.z, [::1]) is used
// with https:// instead.
std::u16string PortalAddress(std::u16string_view path);

struct PortalReply {
  enum Status {
    NoTemporaryFile,  // no temporary folder or name: nothing was sent
    RequestFailed,    // the request did not complete
    Unreadable,       // the saved reply could not be opened
    Read,             // text holds the reply, trimmed
  };
  Status status = NoTemporaryFile;
  std::u16string text;
};

// A POST with an empty form body (all parameters are in the address).
PortalReply PostToPortal(const PortalSignIn& signIn, const std::u16string& url, const char* filePrefix);
// A GET through the HTTP client core, without progress sink or size.
PortalReply GetFromPortal(const PortalSignIn& signIn, const std::u16string& url, const char* filePrefix);

}  // namespace mivora::publish
