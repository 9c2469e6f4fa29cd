// Streaming the body of an item upload on a request that PostMultipartForm
// has opened (net/post_multipart.h is the one that calls it): the form's
// fields, the item's file with progress reports and cancellation, the
// thumbnail, and the end of the request.
//
// Progress, on the high-resolution counter from the moment the writer starts:
// after each piece of the item's file, when more than a quarter second has
// passed since the last report (or since the request was started), a report
// is due. It works out the rate (bytes written, head part included, per
// second since the start) and the seconds to go; after 1.5 seconds the first
// report calls the sink's Start with "Uploading file" (string 131), the file
// name and the total; from then on each report calls Update. Each report also
// dispatches one waiting window message, which keeps a dialog answering. A
// quick upload therefore never calls the sink. Figures beyond the sink's
// 32-bit values are reported as 2,147,483,647. The thumbnail is sent without
// reports.
//
// Failures are reported with ReportInternetError: "Error on opening File",
// "Calling HttpSendRequestEx()" (also for a body whose total length does not
// fit the 32-bit declared length: nothing is sent), "Calling
// InternetWriteFile()" and "Calling HttpEndRequest()". A started sink gets
// Finish(false) when the upload fails or is cancelled, Finish(true) once
// everything is written.
#pragma once

#include <string>

#include "publish/item_form.h"
#include "net/post_multipart.h"
#include "progress/progress_sink.h"
#include "zyvo/internet.h"

namespace mivora::publish {

// PostMultipartDone once every byte went out and the reply has arrived;
// PostMultipartCancelled when the sink said stop or a wait of the request was
// cancelled (InternetCancelWaits): the request is then left unended, and the
// portal gets a cut body; PostMultipartFailed otherwise.
net::PostMultipartResult WriteItemUploadBody(HINTERNET request, progress::CWinInetCallback* sink,
                                             const ItemUploadForm& form, const std::u16string& boundary);

}  // namespace mivora::publish
