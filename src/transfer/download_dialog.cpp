/*
 * Passes the library's creation request for the download dialog on to its class.
 */
#include "transfer/download_dialog.h"

#include "library/class_table.h"

namespace mivora::frame {

HRESULT CreateDownloadDialog(IUnknown* outer, REFIID riid, void** ppv) {
  return transfer::CDownloadDialog::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
