#include "transfer/upload_dialog.h"

#include "frame/class_table.h"

namespace mivora::transfer {

HRESULT CUploadDialog::put_Label(BSTR newVal) { return E_NOTIMPL; }
HRESULT CUploadDialog::Start(BSTR bsURL, BSTR bsSource, LONG lBytes) { return E_NOTIMPL; }
HRESULT CUploadDialog::Finish(VARIANT_BOOL bSuccess) { return E_NOTIMPL; }
HRESULT CUploadDialog::Update(LONG lBytesUploaded, LONG lEstimatedSecondsToGo, LONG lBytesPerSecond, VARIANT_BOOL* bContinue) { return E_NOTIMPL; }

}  // namespace mivora::transfer

namespace mivora::frame {

HRESULT CreateUploadDialog(IUnknown* outer, REFIID riid, void** ppv) {
  return transfer::CUploadDialog::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
