// A ready-made upload callback that shows the transfer progress dialog.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::transfer {

class CUploadDialog final : public frame::ComObject<CUploadDialog, IUploadDialog, IUploadCallback> {
 public:
  // IUploadDialog
  HRESULT put_Label(BSTR newVal) override;
  // IUploadCallback
  HRESULT Start(BSTR bsURL, BSTR bsSource, LONG lBytes) override;
  HRESULT Finish(VARIANT_BOOL bSuccess) override;
  HRESULT Update(LONG lBytesUploaded, LONG lEstimatedSecondsToGo, LONG lBytesPerSecond, VARIANT_BOOL* bContinue) override;
};

}  // namespace mivora::transfer
