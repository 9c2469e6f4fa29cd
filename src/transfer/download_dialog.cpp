#include "transfer/download_dialog.h"

#include "frame/class_table.h"

namespace mivora::transfer {

HRESULT CDownloadDialog::put_Label(BSTR newVal) { return E_NOTIMPL; }
HRESULT CDownloadDialog::Start(BSTR bsURL, BSTR bsTarget, LONG lBytes) { return E_NOTIMPL; }
HRESULT CDownloadDialog::Finish(VARIANT_BOOL bSuccess) { return E_NOTIMPL; }
HRESULT CDownloadDialog::Update(LONG lBytesDownloaded, LONG lEstimatedSecondsToGo, LONG lBytesPerSecond, VARIANT_BOOL* bContinue) { return E_NOTIMPL; }

}  // namespace mivora::transfer

namespace mivora::frame {

HRESULT CreateDownloadDialog(IUnknown* outer, REFIID riid, void** ppv) {
  return transfer::CDownloadDialog::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
