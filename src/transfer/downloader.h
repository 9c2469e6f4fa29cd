// The Downloader class: downloads one address to a local file, with progress
// shown in the library's own progress dialog or forwarded to the host's
// callback. A Downloader keeps the last client callback and label after
// Download returns; the next call replaces them.
#pragma once

#include "MivoraFileHelper.h"
#include "frame/com_object.h"
#include "progress/progress_sink.h"

namespace mivora::transfer {

class CDownloader final : public frame::ComObject<CDownloader, IDownloader>, public progress::CWinInetCallback {
 public:
  CDownloader() : progress::CWinInetCallback(progress::TransferAnimation::Download, progress::FlagLocksOf<CDownloader>()) {}

  // S_OK; E_POINTER without lDownloadTime; E_INVALIDARG for an empty agent or
  // address; E_ABORT when cancelled; E_FAIL for every other failure.
  // *lDownloadTime is the duration of a completed download in milliseconds,
  // else 0.
  HRESULT Download(IDownloadCallback* pCallback, BSTR bsAgent, BSTR bsURL, BSTR bsReferer, LONG lSize,
                   BSTR bsTargetFile, BSTR bsLabel, LONG* lDownloadTime) override;
};

}  // namespace mivora::transfer
