// Sending a small form to the portal with an HTTP POST and saving the reply.
// Runs synchronously on the caller's thread; while it waits for the network
// it dispatches the thread's pending window messages, one per wake of a wait
// (at least four a second), as the transfer loops do per progress report.
#pragma once

#include <string>

#include "net/web_context.h"

namespace mivora::net {

enum PostFormResult : int {
  PostFormFailed = 0,             // no session, connection or request; the send or a read failed; no reply file
  PostFormSaved = 1,              // the whole reply body is in replyFile
  PostFormUnsupportedScheme = 10  // the URL is neither http nor https; nothing was sent
};

// POSTs formBody (complete and already form-encoded, so plain ASCII) to url as
// application/x-www-form-urlencoded with a Referer line (empty value when
// referer is empty), after the proxy probe of post_request.h. The reply body,
// whatever its HTTP status, is written to replyFile (created or truncated);
// the caller reads it. A referer holding a line break fails before anything
// is sent.
PostFormResult PostUrlEncodedForm(const WebContext& context, const std::u16string& agent, const std::u16string& url,
                                  const std::u16string& referer, const std::u16string& formBody,
                                  const std::string& replyFile);

}  // namespace mivora::net
