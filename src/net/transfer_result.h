// How a transfer with the library's web requests ended.
#pragma once

namespace mivora::net {

enum TransferResult : int {
  TransferFailed = 0,        // no session, request or target file; proxy authentication failed; a cut body
  TransferDone = 1,          // every byte of the body is in the target file
  TransferCancelled = 2,     // the callback cancelled, the token step ended without a token, or a wait
                             // was cancelled (InternetCancelWaits)
  TransferAccessDenied = 3,  // refused, and no token made the server accept the request
  TransferInvalidToken = 4,  // refused even with a fresh token
  TransferNotFound = 5,      // 404: no target file was created or changed
};

}  // namespace mivora::net
