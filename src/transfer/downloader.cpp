#include "transfer/downloader.h"

#include "frame/class_table.h"

namespace mivora::transfer {

HRESULT CDownloader::Download(IDownloadCallback* pCallback, BSTR bsAgent, BSTR bsURL, BSTR bsReferer, LONG lSize, BSTR bsTargetFile, BSTR bsLabel, LONG* lDownloadTime) { return E_NOTIMPL; }

}  // namespace mivora::transfer

namespace mivora::frame {

HRESULT CreateDownloader(IUnknown* outer, REFIID riid, void** ppv) {
  return transfer::CDownloader::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
