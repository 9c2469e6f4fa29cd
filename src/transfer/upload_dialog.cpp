/*
 * Passes the library's creation request for the upload dialog on to its class.
 */
#include "transfer/upload_dialog.h"

#include "library/class_table.h"

namespace mivora::frame {

HRESULT CreateUploadDialog(IUnknown* outer, REFIID riid, void** ppv) {
  return transfer::CUploadDialog::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
