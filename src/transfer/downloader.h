// Downloads any address to a file with progress and cancellation.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::transfer {

class CDownloader final : public frame::ComObject<CDownloader, IDownloader> {
 public:
  // IDownloader
  HRESULT Download(IDownloadCallback* pCallback, BSTR bsAgent, BSTR bsURL, BSTR bsReferer, LONG lSize, BSTR bsTargetFile, BSTR bsLabel, LONG* lDownloadTime) override;
};

}  // namespace mivora::transfer
