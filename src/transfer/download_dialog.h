// A ready-made download callback that shows the transfer progress dialog.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::transfer {

class CDownloadDialog final : public frame::ComObject<CDownloadDialog, IDownloadDialog, IDownloadCallback> {
 public:
  // IDownloadDialog
  HRESULT put_Label(BSTR newVal) override;
  // IDownloadCallback
  HRESULT Start(BSTR bsURL, BSTR bsTarget, LONG lBytes) override;
  HRESULT Finish(VARIANT_BOOL bSuccess) override;
  HRESULT Update(LONG lBytesDownloaded, LONG lEstimatedSecondsToGo, LONG lBytesPerSecond, VARIANT_BOOL* bContinue) override;
};

}  // namespace mivora::transfer
