/*
 * Runs one download with this object as its progress sink and turns the transfer's outcome into an
 * HRESULT. The output pointer is tested before the guarded call, since the code inside writes
 * through it.
 */
#include "transfer/downloader.h"

#include "net/download_to_file.h"
#include "zyvo/guarded_call.h"

namespace mivora::transfer {
namespace {

std::u16string Text(BSTR text) { return std::u16string(zyvo::BstrView(text)); }

}  // namespace

HRESULT CDownloader::Download(IDownloadCallback* pCallback, BSTR bsAgent, BSTR bsURL, BSTR bsReferer, LONG lSize,
                              BSTR bsTargetFile, BSTR bsLabel, LONG* lDownloadTime) {
  if (!lDownloadTime) return E_POINTER;
  return zyvo::GuardedCall([&] {
    // Label and callback are set before the arguments are checked, so even a call that ends in
    // E_INVALIDARG replaces those of the previous call.
    SetLabel(Text(bsLabel));
    SetClientCallback(pCallback);
    *lDownloadTime = 0;
    // SysStringLen gives 0 for a null BSTR too.
    if (SysStringLen(bsAgent) == 0 || SysStringLen(bsURL) == 0) return E_INVALIDARG;

    std::u16string url = Text(bsURL);
    switch (net::DownloadToFile(net::MakeWebContext(), this, Text(bsAgent), url, Text(bsReferer), lSize,
                                Text(bsTargetFile), lDownloadTime, false)) {
      case net::TransferDone:
        return S_OK;
      case net::TransferCancelled:
        return E_ABORT;
      default:
        return E_FAIL;
    }
  });
}

}  // namespace mivora::transfer
