// The HTTP client core: fetching a web resource into a file with progress
// reports, cancellation, proxy authentication and the portal-token retry.
// Everything runs synchronously on the caller's thread, except that the
// target file's own writer thread puts the received body into the file
// behind the reads (files/gathered_file.h); it has written every byte before
// DownloadToFile returns, whatever the end. While a transfer runs,
// at most one waiting window message is dispatched per progress tick, and the
// ticks go on while the server is silent (every wait ends within a quarter
// second), so a callback's cancel acts within half a second.
#pragma once

#include <string>

#include "net/transfer_result.h"
#include "net/web_context.h"
#include "progress/progress_sink.h"
#include "zyvo/internet.h"

namespace mivora::net {

// size > 0 is the caller's own knowledge of the total and overrides the
// server's. url and referer may be changed by the token step, which runs only
// for an address on the portal's own hosts (portal_hosts.h): elsewhere a 403
// is TransferAccessDenied with the access-denied box, and nothing is
// forgotten. elapsedMs, when given, receives the transfer's duration in
// milliseconds on success.
TransferResult DownloadToFile(const WebContext& context, progress::CWinInetCallback* callback,
                              const std::u16string& agent, std::u16string& url, const std::u16string& referer,
                              LONG size, const std::u16string& targetFile, LONG* elapsedMs,
                              bool allowHttpsRedirect);

}  // namespace mivora::net
